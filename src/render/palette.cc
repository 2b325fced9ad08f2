#include "render/palette.h"

namespace render {
namespace {

// The PC's colour bits are blue, green, red, intensity; ANSI numbers its
// eight colours red, green, blue from the lowest bit: the same three
// colours, in another order. Swapping the first and the third bit goes
// either way, so the table is its own inverse.
constexpr std::array<int, 8> kAnsiColourOfPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::array<std::string_view, kPcColourCount> kVgaRgb = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA",
    "#AA5500", "#AAAAAA", "#555555", "#5555FF", "#55FF55", "#55FFFF",
    "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The colour number of one or two decimal figures, if it is 0-15.
std::optional<PcColour> parse_colour(std::string_view text) {
  if (text.empty() || text.size() > 2) {
    return std::nullopt;
  }
  int number = 0;
  for (const char c : text) {
    if (!is_digit(c)) {
      return std::nullopt;
    }
    number = number * 10 + (c - '0');
  }
  if (number >= kPcColourCount) {
    return std::nullopt;
  }
  return static_cast<PcColour>(number);
}

// Sets the colour that one "DIGIT:COLOUR" item names; false if it is not
// one.
bool apply_pair(std::string_view item, Palette& palette) {
  if (item.size() < 3 || !is_digit(item[0]) || item[1] != ':') {
    return false;
  }
  const std::optional<PcColour> colour = parse_colour(item.substr(2));
  if (!colour) {
    return false;
  }
  palette[static_cast<std::size_t>(item[0] - '0')] = *colour;
  return true;
}

}  // namespace

std::optional<Palette> parse_palette(std::string_view pairs,
                                     const Palette& base) {
  Palette palette = base;
  while (true) {
    const std::size_t comma = pairs.find(',');
    if (!apply_pair(pairs.substr(0, comma), palette)) {
      return std::nullopt;
    }
    if (comma == std::string_view::npos) {
      return palette;
    }
    pairs.remove_prefix(comma + 1);
  }
}

std::string_view html_rgb(PcColour colour) {
  return kVgaRgb[static_cast<std::size_t>(colour)];
}

int ansi_hue(PcColour colour) {
  return kAnsiColourOfPcColour[static_cast<unsigned>(colour) & 7u];
}

PcColour dark_colour_of_ansi_hue(int hue) {
  return static_cast<PcColour>(
      kAnsiColourOfPcColour[static_cast<std::size_t>(hue)]);
}

int sgr_foreground(PcColour colour) {
  return (is_bright(colour) ? 90 : 30) + ansi_hue(colour);
}

int sgr_background(PcColour colour) {
  return (is_bright(colour) ? 100 : 40) + ansi_hue(colour);
}

}  // namespace render
