// The board's colour-coded text in the forms read outside the board: a
// terminal's (ANSI colour sequences), a web page, and plain text. All three
// are UTF-8 with LF line ends and carry no control byte of the input. Each
// form is written as the text comes, piece by piece, in memory that does not
// grow with the text; the whole-text writers are the same writers given the
// text in one piece.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "render/palette.h"

namespace render {

// kBbs is the coded text itself, byte for byte: the board's own form.
enum class Form { kBbs, kAnsi, kHtml, kText };

// One form of a coded text that comes in pieces. The pieces may be cut
// anywhere, inside a CR LF or between a 0x03 and its digit as well: together
// they give the same bytes as the whole text in one piece.
class FormWriter {
 public:
  virtual ~FormWriter() = default;
  // Writes the form of the next piece, as far as it is known: what depends
  // on the bytes after the piece waits for them.
  virtual void write(std::string_view coded) = 0;
  // Writes what follows the last piece. Called once, after it.
  virtual void finish() = 0;
};

// The writer of `form`, which appends to `out`: the caller may take away what
// `out` holds after each call. In ansi, html and text each call leaves `out`
// ending between two whole characters, so that a console that converts its
// text can take each piece on its own. `title` (UTF-8, see safe_utf8) is the
// web page's; the other forms use neither palette nor title. `palette` and
// `out` must outlive the writer.
std::unique_ptr<FormWriter> form_writer(Form form, const Palette& palette,
                                        std::string_view title,
                                        std::string& out);

// The writers below put out the same bytes on every platform: `out` must be
// a binary stream (or a string stream), so that LF stays LF.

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

// The whole of `coded` in `form`, as form_writer() writes it.
void write_form(std::ostream& out, Form form, std::string_view coded,
                const Palette& palette, std::string_view title);

}  // namespace render
