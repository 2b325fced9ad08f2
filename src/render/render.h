// The board's colour-coded text in the forms read outside the board: a
// terminal's (ANSI colour sequences), a web page, and plain text. All three
// are UTF-8 with LF line ends and carry no control byte of the input.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "render/palette.h"

namespace render {

enum class Form { kAnsi, kHtml, kText };

// The writers put out the same bytes on every platform: `out` must be a
// binary stream (or a string stream), so that LF stays LF.

// The text without its colour codes.
void write_text(std::ostream& out, std::string_view coded);

// The text with SGR colour sequences: each selects a reset, a black
// background and the digit's colour, and is put out at the start of every
// line with text and where the colour changes. A reset ("\x1b[0m") comes
// before every line end, and one ends a last line that has no line end.
void write_ansi(std::ostream& out, std::string_view coded,
                const Palette& palette);

// A coded text (CP437, colour codes allowed), such as the board's name, as
// a title: UTF-8 on one line, without codes or control bytes.
std::string plain_title(std::string_view coded);

// A self-contained HTML5 page: the text in a <pre> on black, one <span> per
// run of one colour, and `title` (UTF-8, see safe_utf8) as the page's
// title. Every text is escaped.
void write_html(std::ostream& out, std::string_view coded,
                const Palette& palette, std::string_view title);

// The writer of `form`; the text form uses neither palette nor title.
void write_form(std::ostream& out, Form form, std::string_view coded,
                const Palette& palette, std::string_view title);

}  // namespace render
