// Code page 437 into UTF-8 and UTF-16: the table of the high bytes, checked
// against the C library's converter where there is one, and whole texts.
#include "charset/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "charset/byte_spelling.h"
#include "charset/utf8.h"

#ifndef _WIN32
#include <iconv.h>

#include <cstdint>
#endif

namespace {

using charset::append_cp437_as_utf8;
using charset::cp437_character;
using charset::cp437_to_utf8;

// Checks the code page 437 conversions one byte at a time and as whole texts, in UTF-8, UTF-16 and
// as code points. This helper appends one byte's UTF-8 to an empty string, so its result is that
// byte's spelling alone; the high-byte, low-byte and iconv tests compare it with a table, the byte
// itself and the C library. The UTF-16 test then leans on the UTF-8 path, which makes the iconv
// comparison the independent footing for both, where iconv is built in.
std::string utf8_of(unsigned char byte) {
  std::string out;
  append_cp437_as_utf8(out, byte);
  return out;
}

TEST(Cp437, HighBytesBecomeTheirCharactersInUtf8) {
  struct Case {
    unsigned char byte;
    std::string utf8;
  };
  const Case cases[] = {
      {0x80, "\u00C7"}, {0x81, "\u00FC"}, {0x9E, "\u20A7"}, {0x9F, "\u0192"},
      {0xB0, "\u2591"}, {0xC5, "\u253C"}, {0xDB, "\u2588"}, {0xE1, "\u00DF"},
      {0xE6, "\u00B5"}, {0xF0, "\u2261"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(c.utf8, utf8_of(c.byte));
  }
  EXPECT_EQ("\xE2\x89\xA1", utf8_of(0xF0));
  EXPECT_EQ("\xC3\x87", utf8_of(0x80));
}

TEST(Cp437, LowBytesStayAsTheyAre) {
  for (int byte = 0; byte < 0x80; ++byte) {
    SCOPED_TRACE(byte);
    // The count-and-character constructor keeps byte 0 as a string of one NUL; built from a C
    // string it would be empty.
    EXPECT_EQ(std::string(1, static_cast<char>(byte)),
              utf8_of(static_cast<unsigned char>(byte)));
  }
}

TEST(Cp437, EachByteStandsForItsCharacter) {
  // The umlauts of a folder's name (0x9A, 0x81), a letter, a control byte and
  // the last byte.
  struct Case {
    unsigned char byte;
    char32_t character;
  };
  const Case cases[] = {{0x9A, U'\u00DC'},
                        {0x81, U'\u00FC'},
                        {0x41, U'A'},
                        {0x1B, U'\x1B'},
                        {0xFF, U'\u00A0'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(c.character, cp437_character(c.byte));
  }
}

TEST(Utf8, SpellsEachCodePointInTheFewestBytes) {
  struct Case {
    char32_t code_point;
    std::string utf8;
  };
  // The pairs sit on both sides of each change of length: 0x7F takes one byte and 0x80 two, 0x7FF
  // two and 0x800 three.
  const Case cases[] = {
      {0x00, std::string(1, '\0')}, {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},           {0xDC, "\xC3\x9C"},
      {0x7FF, "\xDF\xBF"},          {0x800, "\xE0\xA0\x80"},
      {0x2261, "\xE2\x89\xA1"},     {0xFFFF, "\xEF\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.code_point));
    // Starting from "x" shows that the call adds to the string and keeps what it held.
    std::string out = "x";
    charset::append_utf8(out, c.code_point);
    EXPECT_EQ("x" + c.utf8, out);
  }
}

TEST(Cp437, ConvertsAWholeText) {
  EXPECT_EQ("", cp437_to_utf8(""));
  EXPECT_EQ("Caf\u00E9 \u2261 M\u00FCnchen\t<1>",
            cp437_to_utf8("Caf\x82 \xF0 M\x81nchen\t<1>"));
}

TEST(Cp437, InUtf16EachByteIsOneUnitOfTheCharacterItIsInUtf8) {
  // UTF-8 is checked against the C library's converter below.
  for (int byte = 0; byte < 0x100; ++byte) {
    SCOPED_TRACE(byte);
    const std::string one(1, static_cast<char>(byte));
    charset::Utf8ToUtf16 from_utf8;
    EXPECT_EQ(from_utf8.convert(cp437_to_utf8(one)),
              charset::cp437_to_utf16(one));
  }
  EXPECT_EQ(u"", charset::cp437_to_utf16(""));
  EXPECT_EQ(
      u"\x03"
      "3Caf\u00E9 \u2261 M\u00FCnchen\t\u2588\r\n",
      charset::cp437_to_utf16("\x03"
                              "3Caf\x82 \xF0 M\x81nchen\t\xDB\r\n"));
}

#ifndef _WIN32
// glibc knows the code page as CP437 and as IBM437.
iconv_t open_cp437_converter() {
  const iconv_t failed = reinterpret_cast<iconv_t>(std::intptr_t{-1});
  for (const char* name : {"CP437", "IBM437"}) {
    const iconv_t converter = iconv_open("UTF-8", name);
    if (converter != failed) {
      return converter;
    }
  }
  return failed;
}

std::string iconv_utf8_of(iconv_t converter, unsigned char byte) {
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* in_at = in;
  char* out_at = out;
  std::size_t in_left = sizeof in;
  std::size_t out_left = sizeof out;
  if (iconv(converter, &in_at, &in_left, &out_at, &out_left) ==
      static_cast<std::size_t>(-1)) {
    return "<iconv failed>";
  }
  // iconv() lowers out_left by what it wrote: three bytes leave 5 of 8, so the length is 3. An
  // explicit length also keeps the NUL of byte 0.
  return std::string(out, sizeof out - out_left);
}

TEST(Cp437, EveryByteAgreesWithTheCLibrarysConverter) {
  const iconv_t converter = open_cp437_converter();
  // A fatal assertion, so that the failed handle never reaches iconv() or iconv_close().
  ASSERT_NE(reinterpret_cast<iconv_t>(std::intptr_t{-1}), converter)
      << "the C library has no CP437 converter";
  for (int byte = 0; byte < 0x100; ++byte) {
    SCOPED_TRACE(byte);
    const auto b = static_cast<unsigned char>(byte);
    EXPECT_EQ(iconv_utf8_of(converter, b), utf8_of(b));
  }
  iconv_close(converter);
}
#endif

// Every byte in turn, then the same bytes in another order, more than one
// buffer's worth.
std::string every_byte_twice() {
  std::string text;
  for (int byte = 0; byte < 256; ++byte) {
    text += static_cast<char>(byte);
  }
  for (int byte = 0; byte < 256; ++byte) {
    text += static_cast<char>((byte * 37 + 11) % 256);
  }
  return text;
}

TEST(Cp437, TheTableGivesWhatThePlainPathGives) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string text(1, static_cast<char>(byte));
    std::string plain = "<";
    std::string by_table = "<";
    charset::append_cp437_text_as_utf8_plainly(plain, text);
    charset::append_cp437_text_as_utf8_by_table(by_table, text);
    EXPECT_EQ(plain, by_table);
  }
  const std::string text = every_byte_twice();
  for (std::size_t length = 0; length <= text.size(); length += 37) {
    SCOPED_TRACE(length);
    std::string plain;
    std::string by_table;
    charset::append_cp437_text_as_utf8_plainly(plain, text.substr(0, length));
    charset::append_cp437_text_as_utf8_by_table(by_table,
                                                text.substr(0, length));
    EXPECT_EQ(plain, by_table);
  }
  std::string spelt;
  charset::append_cp437_text_as_utf8_by_table(spelt, "a\xDB\x9E\x01");
  EXPECT_EQ("a\u2588\u20A7\x01", spelt);
}

// A text of `length` ASCII letters with `high` (a byte of 0x80 or more, or
// none when 0) at `at`.
std::string letters_with(std::size_t length, std::size_t at,
                         unsigned char high) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text += static_cast<char>('a' + i % 26);
  }
  if (high != 0 && at < length) {
    text[at] = static_cast<char>(high);
  }
  return text;
}

// `text` spelt through the CP437 table by `spelling`, in a buffer with room
// for four bytes a byte, and nothing else changed in it.
template <typename Spelling>
std::string spelt_by(Spelling spelling, std::string_view text) {
  std::string buffer(text.size() * 4 + 8, '#');
  char* const end = spelling(buffer.data(), text, charset::cp437_utf8_table());
  EXPECT_EQ(std::string(8, '#'), buffer.substr(buffer.size() - 8));
  return buffer.substr(0, static_cast<std::size_t>(end - buffer.data()));
}

TEST(Cp437, AsciiCopiedByWordsIsWhatTheTableSpells) {
  const auto by_bytes = [](char* out, std::string_view text,
                           const charset::SpellingTable<4>& table) {
    return charset::spell(out, text, table);
  };
  const auto by_words = [](char* out, std::string_view text,
                           const charset::SpellingTable<4>& table) {
    return charset::spell_ascii_by_words(out, text, table);
  };
  // Every length around a word's, with no high byte and with one at each
  // place: first, last and middle bytes of a word, and in the rest after
  // the last whole word.
  for (std::size_t length = 0; length <= 26; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (const int high : {0x00, 0x80, 0xDB, 0xFF}) {
        const std::string text =
            letters_with(length, at, static_cast<unsigned char>(high));
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_EQ(spelt_by(by_bytes, text), spelt_by(by_words, text));
      }
    }
  }
  const std::string every = every_byte_twice();
  EXPECT_EQ(spelt_by(by_bytes, every), spelt_by(by_words, every));
  EXPECT_EQ("System \u2261 Board\x01 \u2588\u2588 ok",
            spelt_by(by_words, "System \xF0 Board\x01 \xDB\xDB ok"));
}

}  // namespace
