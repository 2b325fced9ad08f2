#include "render/ansi_selection.h"

#include <array>
#include <cstddef>

#include "render/palette.h"

namespace render {
namespace {

constexpr std::size_t kBlinks = 2;
constexpr std::size_t kStyleCount = kPcColourCount * kPcColourCount * kBlinks;

std::size_t style_index(const Style& style) {
  return (static_cast<std::size_t>(style.foreground) * kPcColourCount +
          static_cast<std::size_t>(style.background)) *
             kBlinks +
         (style.blink ? 1 : 0);
}

std::array<std::string, kStyleCount> make_selections() {
  std::array<std::string, kStyleCount> selections;
  for (int foreground = 0; foreground < kPcColourCount; ++foreground) {
    for (int background = 0; background < kPcColourCount; ++background) {
      for (const bool blink : {false, true}) {
        const Style style{static_cast<PcColour>(foreground),
                          static_cast<PcColour>(background), blink};
        selections[style_index(style)] = compose_ansi_selection(style);
      }
    }
  }
  return selections;
}

}  // namespace

std::string compose_ansi_selection(const Style& style) {
  std::string sequence = "\x1b[0;";
  if (style.blink) {
    sequence += "5;";
  }
  sequence += std::to_string(sgr_background(style.background));
  sequence += ';';
  sequence += std::to_string(sgr_foreground(style.foreground));
  sequence += 'm';
  return sequence;
}

std::string_view ansi_selection(const Style& style) {
  static const std::array<std::string, kStyleCount> selections =
      make_selections();
  return selections[style_index(style)];
}

}  // namespace render
