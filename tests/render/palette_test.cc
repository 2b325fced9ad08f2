// The digits' colours: the default palette, --colors values good and bad,
// and each colour's RGB and SGR forms.
#include "render/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace {

using render::Palette;
using render::parse_palette;
using render::PcColour;

// The colour numbers of a palette, digit 0 first.
std::array<int, 10> numbers(const Palette& palette) {
  std::array<int, 10> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<int>(palette[i]);
  }
  return out;
}

TEST(Palette, DefaultShowsEachDigitOfTheReportInItsColour) {
  // These are PC colour numbers, digit 0 first: digit 0 shows light grey (7) and digit 4 white
  // (15). The cases of ParsePalette below repeat them, so a change of the default must be made
  // there too.
  const std::array<int, 10> expected = {7, 11, 14, 10, 15, 13, 9, 12, 8, 3};
  EXPECT_EQ(expected, numbers(render::kDefaultPalette));
}

TEST(ParsePalette, ChangesTheDigitsNamedAndKeepsTheOthers) {
  struct Case {
    std::string pairs;
    std::array<int, 10> expected;
  };
  // Pairs apply from left to right, so the last one for a digit wins: "1:2,1:3" leaves digit 1 at
  // 3. A colour may have one leading zero, as in "3:07".
  const Case cases[] = {
      {"0:7", {7, 11, 14, 10, 15, 13, 9, 12, 8, 3}},
      {"1:2", {7, 2, 14, 10, 15, 13, 9, 12, 8, 3}},
      {"0:0,9:15", {0, 11, 14, 10, 15, 13, 9, 12, 8, 15}},
      {"3:07", {7, 11, 14, 7, 15, 13, 9, 12, 8, 3}},
      {"5:00", {7, 11, 14, 10, 15, 0, 9, 12, 8, 3}},
      {"1:2,1:3", {7, 3, 14, 10, 15, 13, 9, 12, 8, 3}},
      {"0:15,1:14,2:13,3:12,4:11,5:10,6:9,7:8,8:7,9:6",
       {15, 14, 13, 12, 11, 10, 9, 8, 7, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pairs);
    const std::optional<Palette> palette =
        parse_palette(c.pairs, render::kDefaultPalette);
    // The test has to stop here on failure, since the next line reads the optional's value.
    ASSERT_TRUE(palette.has_value());
    EXPECT_EQ(c.expected, numbers(*palette));
  }
}

TEST(ParsePalette, StartsFromTheGivenBase) {
  // All ten digits start as blue (1), so a result that began from the default palette would show
  // in nine of them.
  Palette base{};
  base.fill(PcColour::kBlue);
  const std::optional<Palette> palette = parse_palette("4:12", base);
  ASSERT_TRUE(palette.has_value());
  const std::array<int, 10> expected = {1, 1, 1, 1, 12, 1, 1, 1, 1, 1};
  EXPECT_EQ(expected, numbers(*palette));
}

TEST(ParsePalette, RefusesAnyMalformedValue) {
  // The digit is one character and the colour one or two, from 0 to 15, with no sign or space. One
  // bad pair refuses the whole value, even after a good one ("0:7,x"). "\xB7" is '7' with its top
  // bit set, which must not pass as 7.
  const char* const bad[] = {
      "",     ",",       "0:7,",  ",0:7",  "0:7,,1:2", "a:7",    "10:7",
      "0:16", "0:99",    "0:-1",  "0:+1",  "0:",       ":7",     "07",
      "0-7",  "0:7x",    "0:7 ",  " 0:7",  "0 :7",     "0:007",  "0:1:2",
      "0;7",  "0:7;1:2", "0:0x7", "0:7,x", "\xF0:7",   "0:\xB7",
  };
  for (const char* pairs : bad) {
    SCOPED_TRACE(pairs);
    EXPECT_FALSE(parse_palette(pairs, render::kDefaultPalette).has_value());
  }
}

TEST(PcColours, HaveTheirVgaRgbAndSgrForegroundCodes) {
  struct Case {
    std::string rgb;
    int sgr;
  };
  // PC colour order: black, blue, green, cyan, red, magenta, brown, light
  // grey, and the same eight bright.
  const Case cases[] = {
      {"#000000", 30}, {"#0000AA", 34}, {"#00AA00", 32}, {"#00AAAA", 36},
      {"#AA0000", 31}, {"#AA00AA", 35}, {"#AA5500", 33}, {"#AAAAAA", 37},
      {"#555555", 90}, {"#5555FF", 94}, {"#55FF55", 92}, {"#55FFFF", 96},
      {"#FF5555", 91}, {"#FF55FF", 95}, {"#FFFF55", 93}, {"#FFFFFF", 97},
  };
  for (int colour = 0; colour < render::kPcColourCount; ++colour) {
    SCOPED_TRACE(colour);
    const auto pc = static_cast<PcColour>(colour);
    // The table is indexed by colour number. SGR counts red as 1 and blue as 4, the reverse of the
    // PC order, so colour 1 has code 34 and colour 4 has 31.
    const Case& c = cases[colour];
    EXPECT_EQ(c.rgb, render::html_rgb(pc));
    EXPECT_EQ(c.sgr, render::sgr_foreground(pc));
  }
}

}  // namespace
