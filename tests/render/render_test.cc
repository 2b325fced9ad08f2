// The forms of colour-coded text, byte for byte: plain text, ANSI colour
// sequences and the HTML page, with its escaping; and the same bytes from
// text that comes in pieces, wherever it is cut.
#include "render/render.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/html_page.h"

namespace {

using render::Form;
using render::kDefaultPalette;
using render::Palette;
using render::PcColour;
using testing_support::html_page;

// A title line and a statistic line as the report writes them, a stray
// code, a tab, a lone CR, ESC sequences and a last line without its end.
const std::string kFixture =
    "\x03"
    "3Stats for \x03"
    "6\xF0\x03"
    "4 Caf\x82 \x03"
    "6\xF0\x03"
    "0\r\n"
    "\r\n"
    "  \x03"
    "1Age: \x03"
    "218\x03"
    "0/\x03"
    "536\x03"
    "0/\x03"
    "761\x03"
    "0\r\n"
    "\t\x03x\x1b[2J\x1b]0;t\x07y\r\n"
    "end\r";

std::string text(std::string_view coded) {
  std::ostringstream out;
  render::write_text(out, coded);
  return out.str();
}

std::string ansi(std::string_view coded,
                 const Palette& palette = kDefaultPalette) {
  std::ostringstream out;
  render::write_ansi(out, coded, palette);
  return out.str();
}

std::string html(std::string_view coded, std::string_view title,
                 const Palette& palette = kDefaultPalette) {
  std::ostringstream out;
  render::write_html(out, coded, palette, title);
  return out.str();
}

TEST(TextForm, IsTheTextWithoutCodesInUtf8WithLfLineEnds) {
  EXPECT_EQ(
      "Stats for \u2261 Caf\u00E9 \u2261\n"
      "\n"
      "  Age: 18/36/61\n"
      "        x[2J]0;ty\n"
      "end",
      text(kFixture));
  EXPECT_EQ("", text(""));
  EXPECT_EQ("\n", text("\x03"
                       "5\r\n"));
}

TEST(AnsiForm, SelectsEachColourWhereItChangesAndResetsAtLineEnds) {
  EXPECT_EQ(
      "\x1b[0;40;92mStats for \x1b[0;40;94m\u2261\x1b[0;40;97m Caf\u00E9 "
      "\x1b[0;40;94m\u2261\x1b[0m\n"
      "\x1b[0m\n"
      "\x1b[0;40;37m  \x1b[0;40;96mAge: \x1b[0;40;93m18\x1b[0;40;37m/"
      "\x1b[0;40;95m36\x1b[0;40;37m/\x1b[0;40;91m61\x1b[0m\n"
      "\x1b[0;40;37m        x[2J]0;ty\x1b[0m\n"
      "\x1b[0;40;37mend\x1b[0m",
      ansi(kFixture));
}

TEST(AnsiForm, SelectsTheColourAgainOnEachLineWithText) {
  EXPECT_EQ(
      "\x1b[0;40;95ma\x1b[0m\n"
      "\x1b[0m\n"
      "\x1b[0;40;95mb\x1b[0m\n",
      ansi("\x03"
           "5a\r\n\r\nb\r\n"));
  EXPECT_EQ("", ansi(""));
  EXPECT_EQ("\x1b[0m\n", ansi("\x1b\x07\r\n"));
}

TEST(AnsiForm, GivesDigitsOfTheSameColourOneSequence) {
  Palette palette = kDefaultPalette;
  palette[1] = PcColour::kLightGrey;
  palette[2] = PcColour::kBlack;
  EXPECT_EQ("\x1b[0;40;37mab\x1b[0;40;30mc\x1b[0m", ansi("a\x03"
                                                         "1b\x03"
                                                         "2c",
                                                         palette));
}

TEST(HtmlForm, IsOnePageWithASpanForEachRunOfOneColour) {
  EXPECT_EQ(html_page("Caf\u00E9 BBS",
                      "<span style=\"color:#55FF55\">Stats for </span>"
                      "<span style=\"color:#5555FF\">\u2261</span>"
                      "<span style=\"color:#FFFFFF\"> Caf\u00E9 </span>"
                      "<span style=\"color:#5555FF\">\u2261</span>\n"
                      "\n"
                      "<span style=\"color:#AAAAAA\">  </span>"
                      "<span style=\"color:#55FFFF\">Age: </span>"
                      "<span style=\"color:#FFFF55\">18</span>"
                      "<span style=\"color:#AAAAAA\">/</span>"
                      "<span style=\"color:#FF55FF\">36</span>"
                      "<span style=\"color:#AAAAAA\">/</span>"
                      "<span style=\"color:#FF5555\">61</span>\n"
                      "<span style=\"color:#AAAAAA\">        x[2J]0;ty</span>\n"
                      "<span style=\"color:#AAAAAA\">end</span>"),
            html(kFixture, "Caf\u00E9 BBS"));
}

TEST(HtmlForm, MergesDigitsOfTheSameColourIntoOneSpan) {
  Palette palette = kDefaultPalette;
  palette[1] = PcColour::kLightGrey;
  EXPECT_EQ(html_page("", "<span style=\"color:#AAAAAA\">ab</span>"),
            html("a\x03"
                 "1b",
                 "", palette));
}

TEST(HtmlForm, EscapesTheTextAndTheTitle) {
  struct Case {
    std::string bytes;
    std::string escaped;
  };
  const Case cases[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"Tom & Jerry's \"BBS\"", "Tom &amp; Jerry&#39;s &quot;BBS&quot;"},
      {"&amp; &lt;", "&amp;amp; &amp;lt;"},
      {"</pre></title><!--", "&lt;/pre&gt;&lt;/title&gt;&lt;!--"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(html_page(c.escaped, "<span style=\"color:#AAAAAA\">" +
                                       c.escaped + "</span>\n"),
              html(c.bytes + "\r\n", c.bytes));
  }
}

TEST(PlainTitle, LosesItsCodesAndControlBytesAndEndsNoLine) {
  EXPECT_EQ("\u2261 Caf\u00E9 x",
            render::plain_title("\x03"
                                "6\xF0\x03"
                                "4 Caf\x82\x1b\r\n\x03x"));
}

// A file's name, as --view titles its page: UTF-8 kept, anything else made
// safe.
TEST(HtmlForm, TitleIsShownAsSafeUtf8) {
  EXPECT_EQ(html_page("Bericht-\u00FC [2J\uFFFD.ans", ""),
            html("", "Bericht-\xC3\xBC \x1b[2J\xFC.ans"));
}

TEST(WriteForm, WritesTheFormAsked) {
  struct Case {
    Form form;
    std::string expected;
  };
  const Case cases[] = {
      {Form::kText, "a\xE2\x89\xA1\n"},
      {Form::kAnsi, "\x1b[0;40;37ma\x1b[0;40;94m\xE2\x89\xA1\x1b[0m\n"},
      {Form::kHtml, html_page("T",
                              "<span style=\"color:#AAAAAA\">a</span>"
                              "<span style=\"color:#5555FF\">\u2261</span>\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.form));
    std::ostringstream out;
    render::write_form(out, c.form,
                       "a\x03"
                       "6\xF0\r\n",
                       kDefaultPalette, "T");
    EXPECT_EQ(c.expected, out.str());
  }
}

TEST(WriteForm, BbsIsTheTextItself) {
  const std::string coded = kFixture + "\x03\x00\xFF";
  std::ostringstream out;
  render::write_form(out, Form::kBbs, coded, kDefaultPalette, "T");
  EXPECT_EQ(coded, out.str());
}

// Whether `bytes` is whole UTF-8 characters: no sequence cut short.
bool is_whole_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC0 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                                             : 4;
    if (length == 0 || i + length > bytes.size()) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

const Form kAllForms[] = {Form::kBbs, Form::kAnsi, Form::kHtml, Form::kText};
constexpr std::string_view kTitle = "T <&>";

std::string whole(Form form, std::string_view coded, const Palette& palette) {
  std::ostringstream out;
  render::write_form(out, form, coded, palette, kTitle);
  return out.str();
}

// `coded` in `form`, given to one writer in the pieces that `cuts` make
// (ascending offsets; two alike make an empty piece). Empty when a rendered
// form's output after some write ends inside a character.
std::string in_pieces(Form form, std::string_view coded,
                      const std::vector<std::size_t>& cuts,
                      const Palette& palette) {
  std::string out;
  std::string all;
  const std::unique_ptr<render::FormWriter> writer =
      render::form_writer(form, palette, kTitle, out);
  std::size_t from = 0;
  std::vector<std::size_t> ends = cuts;
  ends.push_back(coded.size());
  for (const std::size_t end : ends) {
    writer->write(coded.substr(from, end - from));
    from = end;
    if (form != Form::kBbs && !is_whole_utf8(out)) {
      return {};
    }
    all += out;
    out.clear();
  }
  writer->finish();
  return all + out;
}

// Every way of cutting `coded` in two and in three pieces, and into single
// bytes: the first that gives other bytes than the whole text, written as
// its cuts, or empty when none does.
std::string first_cut_that_differs(Form form, std::string_view coded,
                                   const Palette& palette) {
  const std::string expected = whole(form, coded, palette);
  std::vector<std::vector<std::size_t>> ways;
  std::vector<std::size_t> bytes;
  for (std::size_t i = 0; i <= coded.size(); ++i) {
    for (std::size_t j = i; j <= coded.size(); ++j) {
      ways.push_back({i, j});
    }
    ways.push_back({i});
    if (i > 0 && i < coded.size()) {
      bytes.push_back(i);
    }
  }
  ways.push_back(bytes);
  for (const std::vector<std::size_t>& cuts : ways) {
    if (in_pieces(form, coded, cuts, palette) != expected) {
      std::string named = "cut at";
      for (const std::size_t cut : cuts) {
        named += " " + std::to_string(cut);
      }
      return named;
    }
  }
  return {};
}

TEST(FormWriter, GivesTheWholeTextsBytesWhereverThePiecesAreCut) {
  struct Case {
    const char* name;
    std::string coded;
  };
  const Case cases[] = {
      {"empty", ""},
      {"CR LF", "a\r\nb\r\n"},
      {"codes and digits",
       "\x03"
       "5x\x03"
       "7y\x03"
       "5\x03"
       "6z"},
      {"a code that a code follows",
       "\x03\x03"
       "5x\x03\x03\x03"
       "1y"},
      {"a code with no digit", "ab\x03:c\x03"},
      {"a code before a line end", "a\x03\r\nb\x03\n"},
      {"tabs", "abc\tx\n\tdefghijk\tl\tm"},
      {"tabs after CP437 and codes",
       "\x81\xF0\tx\x03"
       "2\x1b\ty\xDB\xDB\t"},
      {"escapes",
       "<a href=\"x\">&amp;'\x03"
       "1</a>"},
      {"empty lines",
       "\r\n\r\n\x03"
       "5\r\n\n"},
      {"a last line without its end", "a\r\nend\r"},
      {"a code after the last line end",
       "a\r\n\x03"
       "4"},
      {"control bytes", "\x1b[2J\x7F\x07\x00q\x1b]0;t\x07"},
      {"the fixture", kFixture},
  };
  // Digits 0 and 1 in the same colour: runs of both make one span.
  Palette merged = kDefaultPalette;
  merged[1] = merged[0];
  for (const Case& c : cases) {
    for (const Palette& palette : {kDefaultPalette, merged}) {
      for (const Form form : kAllForms) {
        SCOPED_TRACE(std::string(c.name) + ", form " +
                     std::to_string(static_cast<int>(form)));
        EXPECT_EQ("", first_cut_that_differs(form, c.coded, palette));
      }
    }
  }
}

}  // namespace
