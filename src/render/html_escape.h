// Text as a web page's text: the characters HTML gives a meaning escaped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "charset/byte_spelling.h"

namespace render {

// Appends `text` (UTF-8) with &, <, >, " and ' escaped, so that it reads as
// text both between tags and in an attribute's quotes.
void append_html_escaped(std::string& out, std::string_view text);

// Room for the longest escape, "&quot;", in a size copied as one word.
inline constexpr std::size_t kHtmlSpellingBytes = 8;

// Each byte read as CP437, in UTF-8, escaped as append_html_escaped()
// escapes it: a table made once, through which a text is escaped in one
// pass (benchmark case html_table).
const charset::SpellingTable<kHtmlSpellingBytes>& cp437_html_table();

// Appends `cp437` read as CP437, in UTF-8, escaped through that table.
void append_cp437_html_escaped(std::string& out, std::string_view cp437);

}  // namespace render
