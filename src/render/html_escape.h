// Text as a web page's text: the characters HTML gives a meaning escaped.
#pragma once

#include <string>
#include <string_view>

namespace render {

// Appends `text` (UTF-8) with &, <, >, " and ' escaped, so that it reads as
// text both between tags and in an attribute's quotes.
void append_html_escaped(std::string& out, std::string_view text);

}  // namespace render
