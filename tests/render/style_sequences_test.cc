// The ansi form's SGR sequences and the page's span tags: the tables made
// once hold, for every style, the sequence or tag composed afresh.
#include "render/style_sequences.h"

#include <gtest/gtest.h>

#include <string>

#include "render/colour_state.h"
#include "render/palette.h"

namespace {

using render::PcColour;
using render::Style;

TEST(AnsiSelection, TheTableHoldsTheComposedSequenceOfEveryStyle) {
  int styles = 0;
  for (int foreground = 0; foreground < render::kPcColourCount; ++foreground) {
    for (int background = 0; background < render::kPcColourCount;
         ++background) {
      for (const bool blink : {false, true}) {
        const Style style{static_cast<PcColour>(foreground),
                          static_cast<PcColour>(background), blink};
        SCOPED_TRACE(std::to_string(foreground) + " on " +
                     std::to_string(background) + (blink ? ", blink" : ""));
        EXPECT_EQ(render::compose_ansi_selection(style),
                  render::ansi_selection(style));
        ++styles;
      }
    }
  }
  EXPECT_EQ(512, styles);
}

TEST(AnsiSelection, SelectsAResetBlinkTheBackgroundAndTheForeground) {
  struct Case {
    Style style;
    std::string expected;
  };
  const Case cases[] = {
      {{PcColour::kLightGrey, PcColour::kBlack, false}, "\x1b[0;40;37m"},
      {{PcColour::kYellow, PcColour::kBlue, true}, "\x1b[0;5;44;93m"},
      {{PcColour::kBlack, PcColour::kWhite, false}, "\x1b[0;107;30m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.substr(1));
    EXPECT_EQ(c.expected, render::ansi_selection(c.style));
    EXPECT_EQ(c.expected, render::compose_ansi_selection(c.style));
  }
}

TEST(SpanStart, TheTableHoldsTheComposedTagOfEveryPairOfColours) {
  int pairs = 0;
  for (int foreground = 0; foreground < render::kPcColourCount; ++foreground) {
    for (int background = 0; background < render::kPcColourCount;
         ++background) {
      const render::SpanColours colours{static_cast<PcColour>(foreground),
                                        static_cast<PcColour>(background)};
      SCOPED_TRACE(std::to_string(foreground) + " on " +
                   std::to_string(background));
      std::string composed = "<";
      render::append_span_start(composed, colours);
      EXPECT_EQ(composed, "<" + std::string(render::span_start(colours)));
      ++pairs;
    }
  }
  EXPECT_EQ(256, pairs);
  EXPECT_EQ("<span style=\"color:#AAAAAA\">",
            render::span_start({PcColour::kLightGrey, PcColour::kBlack}));
  EXPECT_EQ("<span style=\"color:#FFFF55;background:#0000AA\">",
            render::span_start({PcColour::kYellow, PcColour::kBlue}));
}

}  // namespace
