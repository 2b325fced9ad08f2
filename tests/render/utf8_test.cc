// Texts from outside the board's files made safe as UTF-8: valid sequences
// kept, broken ones replaced, control characters dropped.
#include "render/utf8.h"

#include <gtest/gtest.h>

#include <string>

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
    EXPECT_EQ(c.safe, render::safe_utf8(c.bytes));
  }
}

}  // namespace
