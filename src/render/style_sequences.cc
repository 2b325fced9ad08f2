#include "render/style_sequences.h"

#include <array>
#include <cstddef>

#include "render/palette.h"

namespace render {
namespace {

constexpr std::size_t kBlinks = 2;
constexpr std::size_t kColours = kPcColourCount;
constexpr std::size_t kSpanColoursCount = kColours * kColours;
constexpr std::size_t kStyleCount = kSpanColoursCount * kBlinks;

std::size_t colours_index(const SpanColours& colours) {
  return static_cast<std::size_t>(colours.foreground) * kColours +
         static_cast<std::size_t>(colours.background);
}

std::size_t style_index(const Style& style) {
  return colours_index({style.foreground, style.background}) * kBlinks +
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

std::array<std::string, kSpanColoursCount> make_span_starts() {
  std::array<std::string, kSpanColoursCount> starts;
  for (int foreground = 0; foreground < kPcColourCount; ++foreground) {
    for (int background = 0; background < kPcColourCount; ++background) {
      const SpanColours colours{static_cast<PcColour>(foreground),
                                static_cast<PcColour>(background)};
      append_span_start(starts[colours_index(colours)], colours);
    }
  }
  return starts;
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

void append_span_start(std::string& out, const SpanColours& colours) {
  out += "<span style=\"color:";
  out += html_rgb(colours.foreground);
  if (colours.background != PcColour::kBlack) {
    out += ";background:";
    out += html_rgb(colours.background);
  }
  out += "\">";
}

std::string_view span_start(const SpanColours& colours) {
  static const std::array<std::string, kSpanColoursCount> starts =
      make_span_starts();
  return starts[colours_index(colours)];
}

}  // namespace render
