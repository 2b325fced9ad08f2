#include "render/html_escape.h"

#include <algorithm>

#include "charset/byte_spelling.h"
#include "charset/cp437.h"

namespace render {
namespace {

charset::SpellingTable<kHtmlSpellingBytes> make_escaped_utf8_table() {
  charset::SpellingTable<kHtmlSpellingBytes> table;
  const charset::SpellingTable<4>& utf8 = charset::cp437_utf8_table();
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    std::string escaped;
    append_html_escaped(
        escaped, std::string_view(utf8[byte].bytes.data(), utf8[byte].length));
    std::copy(escaped.begin(), escaped.end(), table[byte].bytes.begin());
    table[byte].length = static_cast<std::uint8_t>(escaped.size());
  }
  return table;
}

}  // namespace

void append_html_escaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

const charset::SpellingTable<kHtmlSpellingBytes>& cp437_html_table() {
  static const charset::SpellingTable<kHtmlSpellingBytes> table =
      make_escaped_utf8_table();
  return table;
}

void append_cp437_html_escaped(std::string& out, std::string_view cp437) {
  charset::append_spelled(out, cp437, cp437_html_table());
}

}  // namespace render
