// Texts from outside the board's files made safe as UTF-8: valid sequences
// kept, broken ones replaced, control characters dropped; and UTF-8 in pieces
// turned into UTF-16 for a Windows console.
#include "charset/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(SafeUtf8, KeepsValidTextAndReplacesEachByteOfABrokenSequence) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string safe;
  };
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const Case cases[] = {
      {"ASCII", "STATS.ANS", "STATS.ANS"},
      {"two, three and four bytes", "\xC3\xBC \xE2\x89\xA1 \xF0\x9F\x93\x9E",
       "\xC3\xBC \xE2\x89\xA1 \xF0\x9F\x93\x9E"},
      {"a Latin-1 byte", "M\xFChle", "M" + r + "hle"},
      {"a lone continuation byte", "a\x80z", "a" + r + "z"},
      {"a sequence cut short", "a\xE2\x89", "a" + r + r},
      {"a sequence cut by ASCII", "\xE2\x89x", r + r + "x"},
      {"an overlong slash", "\xC0\xAF", r + r},
      {"an overlong three-byte form", "\xE0\x80\xAF", r + r + r},
      {"a surrogate", "\xED\xA0\x80", r + r + r},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"the last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"C0 controls, DEL and a C1 control dropped",
       "a\x1b[2J\tb\r\n\x7F\xC2\x9B"
       "c",
       "a[2Jbc"},
      {"NUL dropped", std::string("a\0b", 3), "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.safe, charset::safe_utf8(c.bytes));
  }
}

// The whole of `bytes` through one converter, in pieces that start at
// `cuts` (ascending, each inside the text).
std::u16string utf16_in_pieces(const std::string& bytes,
                               const std::vector<std::size_t>& cuts) {
  charset::Utf8ToUtf16 converter;
  std::u16string out;
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    out += converter.convert(std::string_view(bytes).substr(from, cut - from));
    from = cut;
  }
  out += converter.convert(std::string_view(bytes).substr(from));
  return out + converter.finish();
}

TEST(Utf8ToUtf16, GivesTheSameCharactersHoweverTheTextIsCut) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"empty", "", u""},
      {"ASCII and line ends", "STATS\r\n", u"STATS\r\n"},
      {"two and three bytes", "M\xC3\xBChle \xE2\x89\xA1",
       u"M\u00FChle \u2261"},
      {"four bytes: a surrogate pair", "\xF0\x9F\x93\x9E!", u"\U0001F4DE!"},
      {"the last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"control characters kept",
       "\x1b[0;40;92m\x03"
       "1\t",
       u"\x1b[0;40;92m\x03"
       "1\t"},
      {"a Latin-1 byte", "M\xFChle", u"M\uFFFDhle"},
      {"a lone continuation byte", "a\x80z", u"a\uFFFDz"},
      {"a sequence cut by ASCII", "\xE2\x89x", u"\uFFFD\uFFFDx"},
      {"an overlong form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"a surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"the text ends inside a sequence", "a\xF0\x9F\x93",
       u"a\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.utf16, utf16_in_pieces(c.bytes, {}));
    std::vector<std::size_t> every_byte;
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      EXPECT_EQ(c.utf16, utf16_in_pieces(c.bytes, {cut}));
      every_byte.push_back(cut);
    }
    EXPECT_EQ(c.utf16, utf16_in_pieces(c.bytes, every_byte));
  }
}

TEST(Utf8ToUtf16, HoldsOnlyTheUnfinishedEndOfAPiece) {
  charset::Utf8ToUtf16 converter;
  EXPECT_EQ(u"ab", converter.convert("ab\xE2\x89"));
  EXPECT_EQ(u"\u2261c", converter.convert("\xA1"
                                          "c"));
  EXPECT_EQ(u"", converter.finish());
  EXPECT_EQ(u"", converter.convert("\xC3"));
  EXPECT_EQ(u"\uFFFD", converter.finish());
  EXPECT_EQ(u"d", converter.convert("d"));
}

}  // namespace
