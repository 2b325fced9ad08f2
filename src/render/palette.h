// The colours that the board's colour digits stand for: each digit 0-9 is
// one of the PC's 16 text colours, shown on black.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace render {

// The PC's text colours, numbered 0-15 as the display adapter numbers them.
enum class PcColour : std::uint8_t {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};
inline constexpr int kPcColourCount = 16;
inline constexpr int kColourDigitCount = 10;

// The colour of each digit, indexed by the digit.
using Palette = std::array<PcColour, kColourDigitCount>;

// Chosen for the report's own scheme: ^0 plain text light grey, ^1 labels
// light cyan, ^2 minimum yellow, ^3 headings light green, ^4 system name
// white, ^5 average and user count light magenta, ^6 title bars light blue,
// ^7 maximum light red; ^8 dark grey and ^9 cyan, which the report leaves
// unused.
inline constexpr Palette kDefaultPalette = {
    PcColour::kLightGrey,  PcColour::kLightCyan, PcColour::kYellow,
    PcColour::kLightGreen, PcColour::kWhite,     PcColour::kLightMagenta,
    PcColour::kLightBlue,  PcColour::kLightRed,  PcColour::kDarkGrey,
    PcColour::kCyan,
};

// `digit` must be 0-9.
inline PcColour colour_of_digit(const Palette& palette, int digit) {
  return palette[static_cast<std::size_t>(digit)];
}

// `base` with the changes that `pairs` names: comma-separated DIGIT:COLOUR
// items, the digit 0-9 and the colour its number 0-15 in decimal (one or two
// figures), as in "0:7,1:11". A digit named twice takes the later colour.
// Nothing for an empty item, a digit or colour out of range, a missing colon
// or anything more in an item.
std::optional<Palette> parse_palette(std::string_view pairs,
                                     const Palette& base);

// The colour on a VGA screen, as an HTML "#RRGGBB".
std::string_view html_rgb(PcColour colour);

// Whether `colour` is one of the eight bright ones (8-15), which set the
// PC's intensity bit.
inline bool is_bright(PcColour colour) {
  return (static_cast<unsigned>(colour) & 8u) != 0;
}

// The number 0-7 that ANSI gives `colour`'s hue, without the intensity: the
// n of SGR 3n and 4n.
int ansi_hue(PcColour colour);

// The dark PC colour (0-7) of ANSI hue `hue`, which must be 0-7.
PcColour dark_colour_of_ansi_hue(int hue);

// The SGR parameter that selects `colour` as the foreground: 30-37 for the
// eight dark colours, 90-97 for the bright ones.
int sgr_foreground(PcColour colour);

// The SGR parameter that selects `colour` as the background: 40-47 for the
// eight dark colours, 100-107 for the bright ones.
int sgr_background(PcColour colour);

}  // namespace render
