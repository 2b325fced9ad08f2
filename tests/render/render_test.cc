// The forms of colour-coded text and ANSI art, byte for byte: plain text,
// ANSI colour sequences, the HTML page with its escaping and its frame, and
// the ans form with its rows and SAUCE record; and the same bytes from text
// that comes in pieces, wherever it is cut.
#include "render/render.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "render/sauce.h"
#include "support/html_page.h"
#include "support/whole_forms.h"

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
  testing_support::write_text(out, coded);
  return out.str();
}

std::string ansi(std::string_view coded,
                 const Palette& palette = kDefaultPalette) {
  std::ostringstream out;
  testing_support::write_ansi(out, coded, palette);
  return out.str();
}

std::string html(std::string_view coded, std::string_view title,
                 const Palette& palette = kDefaultPalette) {
  std::ostringstream out;
  testing_support::write_html(out, coded, palette, title);
  return out.str();
}

TEST(TextForm, IsTheTextWithoutCodesInUtf8WithLfLineEnds) {
  EXPECT_EQ(
      "Stats for \u2261 Caf\u00E9 \u2261\n"
      "\n"
      "  Age: 18/36/61\n"
      "        xy\n"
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
      "\x1b[0;40;37m        xy\x1b[0m\n"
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
                      "<span style=\"color:#AAAAAA\">        xy</span>\n"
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
    testing_support::write_form(out, c.form,
                                "a\x03"
                                "6\xF0\r\n",
                                kDefaultPalette, "T");
    EXPECT_EQ(c.expected, out.str());
  }
}

TEST(WriteForm, BbsIsTheTextItself) {
  const std::string coded = kFixture + "\x03\x00\xFF";
  std::ostringstream out;
  testing_support::write_form(out, Form::kBbs, coded, kDefaultPalette, "T");
  EXPECT_EQ(coded, out.str());
}

// PC colours: brown #AA5500 (SGR 33), blue #0000AA (44), yellow (93), light
// blue (104).
TEST(AnsiForm, SelectsTheBackgroundAndBlinkOfAnsiArt) {
  EXPECT_EQ(
      "\x1b[0;44;33mA\x1b[0;44;93mB\x1b[0;5;104;93mC\x1b[0;40;37mD\x1b[0m\n"
      "\x1b[0;47;30mE\x1b[0m",
      ansi("\x1b[44;33mA\x1b[1mB\x1b[5;104mC\x1b[0mD\r\n"
           "\x1b[7mE"));
}

TEST(AnsiForm, PutsOutNoSequenceOfTheInputsOwn) {
  EXPECT_EQ("\x1b[0;40;37ma   b\x1b[0;40;91mc\x1b[0m",
            ansi("a\x1b[2J\x1b[3Cb\x1b]0;title\x07\x1b[1;31mc\x1b[?25l"));
}

TEST(HtmlForm, GivesEachRunItsColourAndBackground) {
  EXPECT_EQ(html_page("",
                      "<span style=\"color:#AA5500;background:#0000AA\">AB"
                      "</span><span style=\"color:#AAAAAA\">C</span>"
                      "<span style=\"color:#000000;background:#AAAAAA\">D"
                      "</span><span style=\"color:#AAAAAA;background:#5555FF"
                      "\">E</span>"),
            html("\x1b[44;33mA\x1b[5mB\x1b[0mC\x1b[7mD\x1b[0;104mE", ""));
}

TEST(HtmlForm, ShowsTheLineUnderTheTextWhenGiven) {
  render::FormSettings settings;
  settings.page = {"Stats", "Generated 2026-12-22 04:30 +01:00 <&>"};
  std::ostringstream out;
  render::write_form(out, Form::kHtml, "a", kDefaultPalette, settings);
  EXPECT_EQ(testing_support::html_page_start("Stats") +
                "<span style=\"color:#AAAAAA\">a</span>" +
                testing_support::html_page_end(
                    "Generated 2026-12-22 04:30 +01:00 &lt;&amp;&gt;"),
            out.str());
}

TEST(HtmlForm, NamesTheProgramAndItsVersionInTheFooter) {
  const std::string page = html("", "");
  EXPECT_NE(std::string::npos,
            page.find("</pre>\n<footer>VAVUveve " VAVUVEVE_VERSION
                      "</footer>\n</body>"))
      << page;
  EXPECT_EQ(std::string::npos, page.find("<p>"));
}

std::string sauce_with_title(std::string_view title) {
  std::string record(render::kSauceRecordSize, ' ');
  record.replace(0, 7, "SAUCE00");
  record.replace(7, title.size(), title);
  record[104] = '\0';
  return "\x1A" + record;
}

TEST(HtmlForm, TakesTheTitleOfTheSauceRecordAWholeTextEndsWith) {
  struct Case {
    std::string coded;
    std::string title;
  };
  const Case cases[] = {
      {"art" + sauce_with_title("Caf\x82 <Art>"), "Caf\u00E9 &lt;Art&gt;"},
      {"art" + sauce_with_title(""), "FILE.ANS"},
      {"art\x1A" + std::string("SAUCE00 not one"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string page = html(c.coded, "FILE.ANS");
    if (c.title.empty()) {
      EXPECT_NE(std::string::npos, page.find("SAUCE00 not one"));
      EXPECT_EQ(0u, page.find(testing_support::html_page_start("FILE.ANS")));
    } else {
      EXPECT_EQ(html_page(c.title, "<span style=\"color:#AAAAAA\">art</span>"),
                page);
    }
  }
}

std::string ans(std::string_view coded, bool add_sauce = false,
                const Palette& palette = kDefaultPalette) {
  std::ostringstream out;
  testing_support::write_ans(out, coded, palette,
                             {add_sauce, "Title", "20261222"});
  return out.str();
}

TEST(AnsForm, IsCp437WithCrLfAndNoSgrButResetBoldBlinkAndColours) {
  EXPECT_EQ(
      "\x1b[0;1;32;40mStats \x1b[0;1;34;40m\xF0\x1b[0m\r\n"
      "\r\n"
      "\x1b[0;37;40m  \x1b[0;1;36;40mAge: \x1b[0;1;33;40m18\x1b[0m\r\n"
      "\x1b[0;5;31;44mA\x1b[0;34;47mB\x1b[0;37;40m   x\x1b[0m",
      ans("\x03"
          "3Stats \x03"
          "6\xF0\x03"
          "0\r\n"
          "\r\n"
          "  \x03"
          "1Age: \x03"
          "218\r\n"
          "\x1b[5;104;31mA\x1b[0;7;44mB\x1b[0m\x1b[2J\x1b[3Cx"));
}

TEST(AnsForm, ShowsRowsOf80ColumnsAtMost) {
  const std::string grey = "\x1b[0;37;40m";
  const std::string reset = "\x1b[0m";
  const std::string x80(80, 'x');
  struct Case {
    const char* name;
    std::string coded;
    std::string expected;
  };
  const Case cases[] = {
      {"79 columns", std::string(79, 'x') + "\r\nb",
       grey + std::string(79, 'x') + reset + "\r\n" + grey + "b" + reset},
      // The viewer goes on to the next row after the 80th column by itself.
      {"80 columns", x80 + "\r\nb", grey + x80 + reset + grey + "b" + reset},
      {"85 columns", x80 + "yyyyy\r\n", grey + x80 + "yyyyy" + reset + "\r\n"},
      {"160 columns and an empty line", x80 + x80 + "\r\n\r\nb",
       grey + x80 + x80 + reset + "\r\n" + grey + "b" + reset},
      // A tab and the cursor moving on fill columns as well.
      {"a tab at column 75", std::string(75, 'x') + "\tb",
       grey + std::string(75, 'x') + "     b" + reset},
      {"colours across the edge",
       std::string(79, 'x') + "\x03"
                              "7ab",
       grey + std::string(79, 'x') + "\x1b[0;1;31;40mab" + reset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, ans(c.coded));
  }
}

std::uint32_t u32le_at(std::string_view bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i > 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[offset + i - 1]);
  }
  return value;
}

TEST(AnsForm, EndsWithASauceRecordOfItsSizeAndRows) {
  struct Case {
    const char* name;
    std::string coded;
    unsigned rows;
  };
  const std::string x80(80, 'x');
  const Case cases[] = {
      {"empty", "", 0},
      {"one line without its end", "a", 1},
      {"one line", "a\r\n", 1},
      {"an empty line after it", "a\r\n\r\n", 2},
      {"80 columns", x80, 1},
      {"81 columns", x80 + "y", 2},
      {"80 columns and a line end", x80 + "\r\n", 1},
      {"80 columns and an empty line", x80 + "\r\n\r\n", 2},
      {"the input's own SAUCE record left out",
       "art\r\n" + sauce_with_title("Old"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string without = ans(c.coded, false);
    const std::string with = ans(c.coded, true);
    ASSERT_EQ(without.size() + 1 + 128, with.size());
    EXPECT_EQ(without, with.substr(0, without.size()));
    const std::string_view record =
        std::string_view(with).substr(without.size() + 1);
    EXPECT_EQ('\x1A', with[without.size()]);
    EXPECT_EQ("SAUCE00Title" + std::string(30, ' '), record.substr(0, 42));
    EXPECT_EQ("20261222", record.substr(82, 8));
    EXPECT_EQ(without.size(), u32le_at(record, 90));
    EXPECT_EQ(80, static_cast<unsigned char>(record[96]));
    EXPECT_EQ(c.rows, static_cast<unsigned char>(record[98]) +
                          256u * static_cast<unsigned char>(record[99]));
  }
}

TEST(AnsForm, TakesItsSettingsFromTheFormsSettings) {
  render::FormSettings settings;
  settings.sauce = {true, "Board \u2261 stats", "20261222"};
  std::string out;
  const std::unique_ptr<render::FormWriter> writer =
      render::form_writer(Form::kAns, kDefaultPalette, settings, out);
  writer->write("a\r\n");
  writer->finish();
  const std::string body = "\x1b[0;37;40ma\x1b[0m\r\n";
  ASSERT_EQ(body.size() + 129, out.size());
  EXPECT_EQ(body + "\x1A" + "SAUCE00Board \xF0 stats",
            out.substr(0, body.size() + 1 + 20));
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

const Form kAllForms[] = {Form::kBbs, Form::kAnsi, Form::kHtml, Form::kText,
                          Form::kAns};
constexpr std::string_view kTitle = "T <&>";
constexpr std::string_view kGenerated = "Generated 2026-12-22 04:30 +01:00";

// The settings of both ways of writing `coded`: a caller that writes in
// pieces gives the page the title of the text's SAUCE record itself.
render::FormSettings settings_for(std::string_view coded, std::string& title) {
  const std::optional<render::FoundSauce> sauce = render::find_sauce(coded);
  title = sauce && !sauce->title.empty() ? sauce->title : std::string(kTitle);
  render::FormSettings settings;
  settings.page = {title, kGenerated};
  settings.sauce = {true, kTitle, "20261222"};
  return settings;
}

std::string whole(Form form, std::string_view coded, const Palette& palette) {
  std::string title;
  render::FormSettings settings = settings_for(coded, title);
  settings.page.title = kTitle;  // the whole text's writer finds the other
  std::ostringstream out;
  render::write_form(out, form, coded, palette, settings);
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
  std::string title;
  const std::unique_ptr<render::FormWriter> writer =
      render::form_writer(form, palette, settings_for(coded, title), out);
  std::size_t from = 0;
  std::vector<std::size_t> ends = cuts;
  ends.push_back(coded.size());
  for (const std::size_t end : ends) {
    writer->write(coded.substr(from, end - from));
    from = end;
    if (form != Form::kBbs && form != Form::kAns && !is_whole_utf8(out)) {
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
      {"control bytes", std::string("\x1b[2J\x7F\x07\x00q\x1b]0;t\x07", 14)},
      {"the fixture", kFixture},
      {"SGR sequences",
       "\x1b[1;31mA\x1b[44;5mB\x1b[0mC\x1b[38;5;3mD\x1b[7m\x03"
       "2E\x1b[mF"},
      {"the cursor moving on", "a\x1b[12Cb\x1b[Cc\x1b[0C\x1b[44m\x1b[2C"},
      {"sequences dropped",
       "\x1b[2J\x1b]0;t\x1b\\x\x1bP1\x07y\x1b(Bz\x1b[?25h"},
      {"broken sequences",
       "\x1b[31\r\n\x1b[1;3\x03"
       "5b\x1b\xDB\x1b]\n\x1b"},
      {"a SAUCE record", "art\r\n" + sauce_with_title("Art <1>")},
      {"a SAUCE record with no title", "art" + sauce_with_title("")},
      {"a 0x1A that starts no SAUCE record",
       "a\x1A"
       "b\x1A\x1b[31mc\x1A"},
      {"lines wider than 80 columns", std::string(78, '-') +
                                          "\x03"
                                          "4\xDB\xDB\xDB\tz\r\n" +
                                          std::string(80, '=') + "\r\n"},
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
