// Reading a board file into runs of one style and line ends: the colour
// codes, stray code bytes, line ends, dropped control bytes, tabs and CP437
// characters; the SGR sequences of ANSI art and the cursor moving on, every
// other escape sequence dropped whole; and a SAUCE record at the end, not
// shown.
#include "render/coded_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charset/cp437.h"
#include "render/sauce.h"

namespace {

using render::CodedTextReader;
using render::CodedTextSink;
using render::Palette;
using render::PcColour;
using render::Style;

// Each digit shows as the PC colour of its own number, so that "{5}" below
// is both digit 5 and colour 5.
const Palette kNumberPalette = {
    PcColour::kBlack,     PcColour::kBlue,      PcColour::kGreen,
    PcColour::kCyan,      PcColour::kRed,       PcColour::kMagenta,
    PcColour::kBrown,     PcColour::kLightGrey, PcColour::kDarkGrey,
    PcColour::kLightBlue,
};

std::string style_name(const Style& style) {
  std::string name = "{" + std::to_string(static_cast<int>(style.foreground));
  if (style.background != PcColour::kBlack) {
    name += "," + std::to_string(static_cast<int>(style.background));
  }
  if (style.blink) {
    name += ",blink";
  }
  return name + "}";
}

// What the reader finds, written as "{foreground}text" for each run of one
// style on a line ("{foreground,background}" on a colour other than black,
// ",blink" added for blink; PC colour numbers), the text in UTF-8, and "\n"
// for each line end.
class Notation : public CodedTextSink {
 public:
  void add_text(const Style& style, std::string_view cp437) override {
    EXPECT_FALSE(cp437.empty());
    for (const char c : cp437) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE((byte >= 0x20 && byte < 0x7F) || byte >= 0x80) << +byte;
    }
    if (!run_style_ || *run_style_ != style) {
      text += style_name(style);
      run_style_ = style;
    }
    text += charset::cp437_to_utf8(cp437);
  }
  void end_line() override {
    text += "\n";
    run_style_.reset();
  }

  std::string text;

 private:
  std::optional<Style> run_style_;
};

std::string notation(std::string_view bytes,
                     const Palette& palette = kNumberPalette) {
  Notation found;
  CodedTextReader reader(palette, found);
  reader.read(bytes);
  reader.finish();
  return found.text;
}

struct Case {
  std::string bytes;
  std::string expected;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(c.expected, notation(c.bytes));
  }
}

TEST(ReadCodedText, CodesSelectTheDigitOfTheTextAfterThem) {
  expect_cases({
      {"", ""},
      {"abc", "{0}abc"},
      {"\x03"
       "5ab\x03"
       "7cd",
       "{5}ab{7}cd"},
      {"\x03"
       "0a\x03"
       "9b",
       "{0}a{9}b"},
      // A code that no text follows before the next one makes no run.
      {"ab\x03"
       "5\x03"
       "6cd",
       "{0}ab{6}cd"},
      // The same digit again goes on with the same run.
      {"\x03"
       "5a\x03"
       "5b",
       "{5}ab"},
      // The digit carries across a line end.
      {"\x03"
       "3a\r\nb",
       "{3}a\n{3}b"},
  });
}

TEST(ReadCodedText, TakesTheDigitsColoursFromThePalette) {
  Palette palette = kNumberPalette;
  palette[0] = PcColour::kLightGrey;
  palette[4] = PcColour::kWhite;
  EXPECT_EQ("{7}a{15}b", notation("a\x03"
                                  "4b",
                                  palette));
}

TEST(ReadCodedText, DropsACodeByteThatNoDigitFollows) {
  expect_cases({
      {"ab\x03", "{0}ab"},
      {"\x03", ""},
      {"a\x03x", "{0}ax"},
      {"a\x03:b", "{0}a:b"},
      {"\x03\x03"
       "5x",
       "{5}x"},
      {"\x03\r\nx", "\n{0}x"},
      {"\x03\xF0", "{0}\u2261"},
  });
}

TEST(ReadCodedText, EndsLinesAtCrLfAndLfAndDropsALoneCr) {
  expect_cases({
      {"a\r\nb\nc\rd", "{0}a\n{0}b\n{0}cd"},
      {"a\r\r\nb", "{0}a\n{0}b"},
      {"\r\n\r\n", "\n\n"},
      {"\n", "\n"},
      {"\r", ""},
      {"a\n", "{0}a\n"},
      // A code after the last line end is no text, and makes no line.
      {"a\r\n\x03"
       "5",
       "{0}a\n"},
  });
}

TEST(ReadCodedText, DropsEveryOtherControlByteAndDel) {
  EXPECT_EQ("{0}ab", notation("a\x7F"
                              "b"));
  for (int byte = 0; byte < 0x20; ++byte) {
    // Line ends, tabs, codes and ESC have tests of their own.
    if (byte == '\n' || byte == '\t' || byte == 0x03 || byte == 0x1B) {
      continue;
    }
    SCOPED_TRACE(byte);
    const std::string bytes = std::string("a") + static_cast<char>(byte) + "b";
    EXPECT_EQ("{0}ab", notation(bytes));
  }
}

TEST(ReadCodedText, ExpandsTabsToTheNextMultipleOfEightColumns) {
  expect_cases({
      {"\tx", "{0}        x"},
      {"abc\tx", "{0}abc     x"},
      {"abcdefg\tx", "{0}abcdefg x"},
      {"abcdefgh\tx", "{0}abcdefgh        x"},
      {"\t\tx", "{0}                x"},
      // A CP437 character is one column, however many bytes it takes.
      {"\x81\tx", "{0}\u00FC       x"},
      // Codes and escape sequences take no column; the cursor moving on
      // takes its columns.
      {"\x03"
       "5ab\x1b[1m\x03"
       "6\tx",
       "{5}ab{6}      x"},
      {"a\x1b[2C\tx", "{0}a       x"},
      {"abc\n\tx", "{0}abc\n{0}        x"},
      // A tab does not paint: its spaces are on black and do not blink.
      {"\x1b[5;44;31ma\tb", "{4,1,blink}a{4}       {4,1,blink}b"},
  });
}

TEST(ReadCodedText, ReadsHighBytesAsCp437) {
  expect_cases({
      {"\x03"
       "6\xF0\x03"
       "4 Caf\x82 \xF0",
       "{6}\u2261{4} Caf\u00E9 \u2261"},
      {"\xB0\xDB\xFF", "{0}\u2591\u2588\u00A0"},
  });
}

// PC colours: 1 blue, 3 cyan, 4 red, 6 brown, 7 light grey, 9 light blue,
// 12 light red, 14 yellow, 15 white.
TEST(ReadCodedText, SgrParametersChangeTheStyle) {
  expect_cases({
      {"\x1b[31mA", "{4}A"},
      {"\x1b[37mA", "{7}A"},
      {"\x1b[91mA", "{12}A"},
      {"\x1b[97mA", "{15}A"},
      {"\x1b[44mA", "{0,1}A"},
      {"\x1b[104mA", "{0,9}A"},
      {"\x1b[5mA\x1b[25mB", "{0,blink}A{0}B"},
      // Bold brightens 30-37, before or after them.
      {"\x1b[1;31mA", "{12}A"},
      {"\x1b[31;1mA", "{12}A"},
      {"\x1b[1m\x1b[33mA", "{14}A"},
      // 2 and 22 end bold; a colour that is bright itself stays so.
      {"\x1b[1;31mA\x1b[22mB\x1b[1mC\x1b[2mD", "{12}A{4}B{12}C{4}D"},
      {"\x1b[91;22mA", "{12}A"},
      // Reverse swaps the colours as shown, bold included.
      {"\x1b[7;31;44mA\x1b[27mB", "{1,4}A{4,1}B"},
      {"\x1b[1;7;31mA", "{0,12}A"},
      // 39 is digit 0's colour, 49 black.
      {"\x03"
       "3\x1b[31;44mA\x1b[39mB\x1b[49mC",
       "{4,1}A{0,1}B{0}C"},
      // Every parameter in order, the last one of a kind winning.
      {"\x1b[31;32;41;42mA", "{2,2}A"},
      // 0, or no parameter at all, goes back to digit 0 on black.
      {"\x1b[1;5;7;31;44mA\x1b[0mB", "{1,12,blink}A{0}B"},
      {"\x1b[31mA\x1b[mB", "{4}A{0}B"},
      {"\x1b[31;mA", "{0}A"},
      // Parameters they do not know change nothing.
      {"\x1b[31;4;3;8;9;53;60mA", "{4}A"},
      // Extended colours are passed over whole, their numbers too.
      {"\x1b[38;5;1;31mA", "{4}A"},
      {"\x1b[48;2;1;5;7;33mA", "{6}A"},
      {"\x1b[38;9;1mA", "{8}A"},
      // A number too large is no parameter it could stand for.
      {"\x1b[10031mA", "{0}A"},
      {"\x1b[00031mA", "{4}A"},
  });
}

TEST(ReadCodedText, CodesAndSgrSequencesShareOneStyle) {
  expect_cases({
      // A digit selects its colour on black, and ends bold, blink and
      // reverse.
      {"\x1b[1;5;7;44m\x03"
       "3A\x1b[1mB",
       "{3}A{11}B"},
      {"\x03"
       "5\x1b[44mA",
       "{5,1}A"},
      // The style carries across line ends.
      {"\x1b[31;44mA\r\nB", "{4,1}A\n{4,1}B"},
  });
}

TEST(ReadCodedText, MovesTheCursorOnAsSpacesOnBlack) {
  expect_cases({
      {"a\x1b[3Cb", "{0}a   b"},
      {"a\x1b[Cb", "{0}a b"},
      {"a\x1b[0Cb", "{0}a b"},
      {"a\x1b[1;5Cb", "{0}a b"},
      {"\x1b[31;44mA\x1b[2CB", "{4,1}A{4}  {4,1}B"},
      {"\x1b[?2Cb", "{0}b"},
  });
  // Not past column 80, where a PC's cursor stops.
  struct Far {
    std::string bytes;
    std::size_t spaces;
  };
  const Far cases[] = {
      {"\x1b[80Cb", 80},
      {"\x1b[123456Cb", 80},
      {"a\x1b[100Cb", 79},
      {std::string(79, 'a') + "\x1b[5Cb", 1},
      {std::string(80, 'a') + "\x1b[5Cb", 0},
      {std::string(90, 'a') + "\x1b[5Cb", 0},
      {"\ta\x1b[100Cb", 71},
  };
  for (const Far& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string text = notation(c.bytes);
    ASSERT_GE(text.size(), 3 + c.spaces + 1);
    EXPECT_EQ(std::string(c.spaces, ' ') + "b",
              text.substr(text.size() - c.spaces - 1));
    EXPECT_NE(' ', text[text.size() - c.spaces - 2]);
  }
}

TEST(ReadCodedText, DropsEveryOtherEscapeSequenceWhole) {
  expect_cases({
      {"a\x1b[2Jb", "{0}ab"},
      {"a\x1b[1;33Hb", "{0}ab"},
      {"a\x1b[?25lb", "{0}ab"},
      {"a\x1b[1 qb", "{0}ab"},
      {"a\x1b[=1;2;3~b", "{0}ab"},
      {"a\x1b[@b", "{0}ab"},
      // SGR with private or other parameter bytes is not taken.
      {"a\x1b[?31mb", "{0}ab"},
      {"a\x1b[38:5:1mb", "{0}ab"},
      {"a\x1b[31 mb", "{0}ab"},
      // Strings end at BEL or at ESC \.
      {"a\x1b]0;title\x07"
       "b",
       "{0}ab"},
      {"a\x1b]0;caf\xC3\xA9\x1b\\b", "{0}ab"},
      {"a\x1bPq#0;2;0;0;0\x1b\\b", "{0}ab"},
      {"a\x1b_x\x07"
       "b\x1bXy\x07"
       "c\x1b^z\x07"
       "d",
       "{0}abcd"},
      // ESC and one byte, or intermediates and one byte.
      {"a\x1b"
       "7b\x1b=c\x1b(Bd\x1b#8e\x1b  Ff",
       "{0}abcdef"},
      {"a\x1b\x1b[31mb", "{0}a{4}b"},
  });
}

TEST(ReadCodedText, ABrokenSequenceEndsAtAByteItCannotTake) {
  expect_cases({
      // Line ends, codes, tabs and CP437 characters are read as usual.
      {"a\x1b[31\r\nb", "{0}a\n{0}b"},
      {"a\x1b[1;3\x03"
       "5b",
       "{0}a{5}b"},
      {"a\x1b[31\tb", "{0}a       b"},
      {"a\x1b[31\xDB"
       "b",
       "{0}a\u2588b"},
      {"a\x1b\xDB", "{0}a\u2588"},
      {"a\x1b(\xDB", "{0}a\u2588"},
      {"a\x1b]0;t\r\nb", "{0}a\n{0}b"},
      {"a\x1b\x03"
       "5b",
       "{0}a{5}b"},
      // An ESC starts a new sequence.
      {"a\x1b[3\x1b[31mb", "{0}a{4}b"},
      // A sequence that the text ends inside is dropped.
      {"a\x1b", "{0}a"},
      {"a\x1b[31", "{0}a"},
      {"a\x1b]0;t", "{0}a"},
  });
}

// A SAUCE record with `title` and `comment_lines` counted in it.
std::string sauce_record(std::string_view title,
                         unsigned char comment_lines = 0) {
  std::string record(render::kSauceRecordSize, '\0');
  record.replace(0, 7, "SAUCE00");
  record.replace(7, title.size(), title);
  record[104] = static_cast<char>(comment_lines);
  return record;
}

std::string comment_block(std::size_t lines) {
  return "COMNT" + std::string(64 * lines, 'c');
}

TEST(ReadCodedText, ShowsNoSauceRecordAtTheEnd) {
  expect_cases({
      {"art\x1A" + sauce_record("Title"), "{0}art"},
      {"art\r\n\x1A" + sauce_record("Title"), "{0}art\n"},
      {"\x1A" + sauce_record(""), ""},
      {"art\x1A" + comment_block(1) + sauce_record("T", 1), "{0}art"},
      {"art\x1A" + comment_block(255) + sauce_record("T", 255), "{0}art"},
      // Comment lines counted but missing: the record stands alone.
      {"art\x1A" + sauce_record("T", 3), "{0}art"},
      // 0x1A in the record itself and in the text before it.
      {"a\x1A"
       "b\x1A" +
           sauce_record("\x1A\x1A"),
       "{0}ab"},
      // An escape sequence cut short by the record is dropped.
      {"art\x1b[3\x1A" + sauce_record("T"), "{0}art"},
  });
}

TEST(ReadCodedText, ShowsWhatTurnsOutNoSauceRecordAsText) {
  const std::string record = sauce_record("T");
  expect_cases({
      {"a\x1A"
       "b",
       "{0}ab"},
      {"a\x1A", "{0}a"},
      // A record with more text after it, or no 0x1A before it.
      {"a\x1A" + record + "z", "{0}aSAUCE00Tz"},
      {"a" + record, "{0}aSAUCE00T"},
      // Comment lines that are not what the record counts.
      {"a\x1A" + comment_block(2) + sauce_record("T", 1),
       "{0}aCOMNT" + std::string(128, 'c') + "SAUCE00T"},
      // The bytes held back for a record keep their meaning.
      {"\x1b[31ma\x1A\x1b[44mb\r\n\x1A\x03"
       "5c",
       "{4}a{4,1}b\n{5}c"},
  });
}

// The most a SAUCE record can take from its 0x1A on is held back, no more:
// a 0x1A further from the end than that is read as usual, and the record
// found after it.
TEST(ReadCodedText, HoldsBackNoMoreThanTheLongestSauceRecord) {
  const std::size_t longest = render::kSauceMostTailBytes;
  EXPECT_EQ(16454u, longest);
  const std::string far = "\x1A" + std::string(longest, 'x');
  EXPECT_EQ("{0}" + std::string(longest, 'x'), notation(far));
  const std::string longest_record =
      "\x1A" + comment_block(255) + sauce_record("T", 255);
  ASSERT_EQ(longest, longest_record.size());
  EXPECT_EQ("", notation(longest_record));
  EXPECT_EQ("{0}x", notation("\x1Ax" + longest_record));
}

// How many bytes the reader holds back at most, measured from the sink: the
// largest count of bytes read that the sink has not yet been given a
// character of.
class Lag : public CodedTextSink {
 public:
  void add_text(const Style&, std::string_view cp437) override {
    given += cp437.size();
  }
  void end_line() override {}
  std::size_t given = 0;
};

TEST(ReadCodedText, HoldsBackBoundedBytesWhateverTheNumberOf0x1a) {
  Lag lag;
  CodedTextReader reader(kNumberPalette, lag);
  std::size_t most_held = 0;
  std::size_t read = 0;
  // Every byte a 0x1A or a letter, a piece at a time.
  const std::string piece = "x\x1A\x1A" + std::string(997, 'x');
  for (int i = 0; i < 200; ++i) {
    reader.read(piece);
    read += piece.size();
    const std::size_t letters_read = read - 2 * static_cast<std::size_t>(i + 1);
    most_held = std::max(most_held, letters_read - lag.given);
  }
  reader.finish();
  EXPECT_EQ(200u * 998u, lag.given);
  EXPECT_LE(most_held, render::kSauceMostTailBytes);
  EXPECT_GT(most_held, render::kSauceMostTailBytes - piece.size() - 1000);
}

// The text read by `path`, whole when `cut` is past its end, else in two
// pieces cut there.
std::string notation_by(render::ReadPath path, std::string_view bytes,
                        std::size_t cut) {
  Notation found;
  CodedTextReader reader(kNumberPalette, found, path);
  if (cut < bytes.size()) {
    reader.read(bytes.substr(0, cut));
    reader.read(bytes.substr(cut));
  } else {
    reader.read(bytes);
  }
  reader.finish();
  return found.text;
}

// Texts where the reader's paths could part: codes, line ends, escape
// sequences of every kind, whole and broken, and bytes dropped.
std::vector<std::string> texts_for_paths() {
  return {
      // A report's lines: codes, CR LF, spaces, a tab, CP437.
      "\x03"
      "3System \x03"
      "6\xF0\x03"
      "4 Board\r\n\r\n\t\x03"
      "1Age: \x03"
      "214\x03"
      "0/\x03"
      "544\x03"
      "0\r\n",
      // ANSI art: SGR changes, the cursor moved on, blocks, a row of 80.
      "\x1b[1;33;44m\xDB\xDB\x1b[5C\xB0\xB1\x1b[0m\x1b[C\xDC\x1b[;5;31m\xDF"
      "\x1b[38;5;200;48;2;1;2;3m" +
          std::string(78, '\xDB') + "\x1b[9999C\x1b[2Jx\r\n",
      // Codes without digits, codes and escapes at the end, broken and
      // other sequences, strings, DEL and other control bytes.
      "\x03\x03x\x03\x1b[1mA\x1b[1\x03"
      "5B\x1b[?25h\x1b]0;title\x07"
      "C\x1bPdata\x1b\\D\x1b(B\x1b\x80"
      "E\x7F\x01\x1b[1;\x1b[31mF\x1b",
      "x\x03",
      "\x1b[",
      // A SAUCE mark and no record.
      "a\x1A\x03"
      "2b\r\n",
  };
}

TEST(ReadCodedText, TheTightLoopFindsWhatThePlainPathFinds) {
  const std::vector<std::string> texts = texts_for_paths();
  for (const std::string& text : texts) {
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      SCOPED_TRACE(::testing::PrintToString(text) + " cut at " +
                   std::to_string(cut));
      EXPECT_EQ(notation_by(render::ReadPath::kPlain, text, cut),
                notation_by(render::ReadPath::kTightLoop, text, cut));
    }
  }
  // What both find, spelt out, for the first text whole.
  EXPECT_EQ(
      "{3}System {6}\u2261{4} Board\n\n{4}        {1}Age: {2}14{0}/{5}44\n",
      notation_by(render::ReadPath::kTightLoop, texts[0], texts[0].size()));
}

// The stretches of text a sink is given, each in [], and its line ends, with
// no word of their style.
class Stretches : public CodedTextSink {
 public:
  void add_text(const Style&, std::string_view cp437) override {
    EXPECT_FALSE(cp437.empty());
    EXPECT_LE(cp437.size(), render::kGatheredBytes);
    text += "[";
    text += cp437;
    text += "]";
  }
  void end_line() override { text += "\n"; }

  std::string text;
};

// The stretches found by `path` in `bytes`, a piece at a time, cut where
// `cuts` (in order) say.
std::string stretches_by(render::ReadPath path, std::string_view bytes,
                         const std::vector<std::size_t>& cuts) {
  Stretches found;
  CodedTextReader reader(kNumberPalette, found, path);
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    reader.read(bytes.substr(from, cut - from));
    from = cut;
  }
  reader.read(bytes.substr(from));
  reader.finish();
  return found.text;
}

// What the stretches hold, without where one ends and the next begins.
std::string joined(std::string stretches) {
  stretches.erase(std::remove_if(stretches.begin(), stretches.end(),
                                 [](char c) { return c == '[' || c == ']'; }),
                  stretches.end());
  return stretches;
}

TEST(ReadCodedText, TheStylelessPathFindsThePlainPathsTextAndLineEnds) {
  std::vector<std::string> texts = texts_for_paths();
  // Longer than a gathered stretch: letters and codes, a line end, more.
  std::string long_text;
  for (int i = 0; i < 3000; ++i) {
    long_text += "ab\x03";
    long_text += static_cast<char>('0' + i % 10);
  }
  long_text += "\r\n" + long_text;
  texts.push_back(long_text);
  for (const std::string& text : texts) {
    for (std::size_t cut = 0; cut <= text.size(); cut += 1 + cut / 64) {
      SCOPED_TRACE(::testing::PrintToString(text.substr(0, 80)) + " cut at " +
                   std::to_string(cut));
      EXPECT_EQ(joined(stretches_by(render::ReadPath::kPlain, text, {cut})),
                joined(stretches_by(render::ReadPath::kTightLoopStyleless, text,
                                    {cut})));
    }
    SCOPED_TRACE(::testing::PrintToString(text.substr(0, 80)));
    std::vector<std::size_t> every_byte;
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
      every_byte.push_back(cut);
    }
    EXPECT_EQ(joined(stretches_by(render::ReadPath::kPlain, text, {})),
              joined(stretches_by(render::ReadPath::kTightLoopStyleless, text,
                                  every_byte)));
  }
}

TEST(ReadCodedText, TheStylelessPathGivesTheTextBetweenCodesInOneStretch) {
  const std::string text =
      "\x03"
      "3System \x03"
      "6\xF0\x03"
      "4 Board\x07\r\n\t\x03"
      "1Age:\x1b[31m 14\x03";
  EXPECT_EQ("[System \xF0 Board]\n[        ][Age:][ 14]",
            stretches_by(render::ReadPath::kTightLoopStyleless, text, {}));
  EXPECT_EQ("[System ][\xF0][ Board]\n[        ][Age:][ 14]",
            stretches_by(render::ReadPath::kTightLoop, text, {}));
  // A stretch holds kGatheredBytes (4096) at most.
  const std::string letters(5000, 'x');
  EXPECT_EQ("[" + std::string(4096, 'x') + "][" + std::string(904, 'x') + "]",
            stretches_by(render::ReadPath::kTightLoopStyleless, letters, {}));
}

}  // namespace
