// Reading colour-coded text into runs of one digit and line ends: the codes,
// stray code bytes, line ends, dropped control bytes, tabs and CP437
// characters.
#include "render/coded_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using render::CodedTextReader;
using render::CodedTextSink;

// What the reader finds, written as "{digit}text" for each run of one digit
// on a line and "\n" for each line end.
class Notation : public CodedTextSink {
 public:
  void add_text(int digit, std::string_view utf8) override {
    if (!run_digit_ || *run_digit_ != digit) {
      text += "{" + std::to_string(digit) + "}";
      run_digit_ = digit;
    }
    text += utf8;
  }
  void end_line() override {
    text += "\n";
    run_digit_.reset();
  }

  std::string text;

 private:
  std::optional<int> run_digit_;
};

std::string notation(std::string_view bytes) {
  Notation found;
  CodedTextReader reader(found);
  reader.read(bytes);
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

TEST(ParseCodedText, CodesSelectTheDigitOfTheTextAfterThem) {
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

TEST(ParseCodedText, DropsACodeByteThatNoDigitFollows) {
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

TEST(ParseCodedText, EndsLinesAtCrLfAndLfAndDropsALoneCr) {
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

TEST(ParseCodedText, DropsEscapeAndEveryOtherControlByte) {
  expect_cases({
      {"\x1b[31mred\x1b]0;t\x07", "{0}[31mred]0;t"},
      {"\x1b", ""},
      {"a\x7F"
       "b",
       "{0}ab"},
  });
  for (int byte = 0; byte < 0x20; ++byte) {
    if (byte == '\n' || byte == '\t' || byte == 0x03) {
      continue;
    }
    SCOPED_TRACE(byte);
    const std::string bytes = std::string("a") + static_cast<char>(byte) + "b";
    EXPECT_EQ("{0}ab", notation(bytes));
  }
}

TEST(ParseCodedText, ExpandsTabsToTheNextMultipleOfEightColumns) {
  expect_cases({
      {"\tx", "{0}        x"},
      {"abc\tx", "{0}abc     x"},
      {"abcdefg\tx", "{0}abcdefg x"},
      {"abcdefgh\tx", "{0}abcdefgh        x"},
      {"\t\tx", "{0}                x"},
      // A CP437 character is one column, however many bytes it takes.
      {"\x81\tx", "{0}\u00FC       x"},
      // Codes and dropped bytes take no column.
      {"\x03"
       "5ab\x1b\x03"
       "6\tx",
       "{5}ab{6}      x"},
      {"abc\n\tx", "{0}abc\n{0}        x"},
  });
}

TEST(ParseCodedText, ReadsHighBytesAsCp437) {
  expect_cases({
      {"\x03"
       "6\xF0\x03"
       "4 Caf\x82 \xF0",
       "{6}\u2261{4} Caf\u00E9 \u2261"},
      {"\xB0\xDB\xFF", "{0}\u2591\u2588\u00A0"},
  });
}

}  // namespace
