// CP437 text as a web page's text in one pass: what converting it into
// UTF-8 and then escaping that gives.
#include "render/html_escape.h"

#include <gtest/gtest.h>

#include <string>

#include "charset/cp437.h"

namespace {

std::string converted_then_escaped(const std::string& cp437) {
  std::string out = "<";
  render::append_html_escaped(out, charset::cp437_to_utf8(cp437));
  return out;
}

std::string escaped_by_table(const std::string& cp437) {
  std::string out = "<";
  render::append_cp437_html_escaped(out, cp437);
  return out;
}

TEST(HtmlEscape, OnePassGivesTheTextConvertedAndThenEscaped) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string text(1, static_cast<char>(byte));
    EXPECT_EQ(converted_then_escaped(text), escaped_by_table(text));
    every_byte += text;
  }
  // More than one buffer's worth.
  const std::string text = every_byte + every_byte + every_byte;
  EXPECT_EQ(converted_then_escaped(text), escaped_by_table(text));
  EXPECT_EQ("<a&amp;&lt;&gt;&quot;&#39;\u2588b", escaped_by_table("a&<>\"'\xDB"
                                                                  "b"));
}

}  // namespace
