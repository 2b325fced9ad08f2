// Text as a web page's text: the characters HTML gives a meaning escaped.
#pragma once

#include <string>
#include <string_view>

namespace render {

// Appends `text` (UTF-8) with &, <, >, " and ' escaped, so that it reads as
// text both between tags and in an attribute's quotes.
void append_html_escaped(std::string& out, std::string_view text);

// Appends `cp437` read as CP437, in UTF-8, escaped as append_html_escaped()
// escapes it, in one pass through a table of each byte's escaped UTF-8 made
// once (benchmark case html_table).
void append_cp437_html_escaped(std::string& out, std::string_view cp437);

}  // namespace render
