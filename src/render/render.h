// A board file (colour-coded text, ANSI art too) in the forms read outside
// the board: a terminal's (ANSI colour sequences), a web page and plain
// text, all three UTF-8 with LF line ends; and ANSI art for boards and art
// viewers, in CP437 with CR LF line ends and a SAUCE record. None carries a
// control byte or an escape sequence of the input. Each form is written as
// the text comes, piece by piece, in memory that does not grow with the
// text; the whole-text writers are the same writers given the text in one
// piece.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "render/chart.h"
#include "render/palette.h"

namespace render {

// The forms of a coded text:
// - kBbs: the coded text itself, byte for byte: the board's own form.
// - kAnsi: the text with SGR colour sequences: each selects a reset, blink
//   if the text blinks, the background (40-47, 100-107) and the foreground
//   (30-37, 90-97), and is put out at the start of every line with text and
//   where the style changes. A reset ("\x1b[0m") comes before every line
//   end, and one ends a last line that has no line end.
// - kHtml: a self-contained HTML5 page for phones and desktops alike: the
//   text in a <pre> on black, its font scaled down on a screen too narrow
//   for 80 columns of it, a wider text scrolling sideways rather than wrap;
//   its lines as tall as its characters, so that block and box characters join;
//   one <span> per run of one colour and background (a page does not
//   blink); the frame's line under it, and the program's name and version
//   in a footer. No script, and nothing loaded from elsewhere. Every text is
//   escaped.
// - kText: the text without its colour codes and escape sequences.
// - kAns: ANSI art of the text: CP437, CR LF line ends, only SGR 0, 1 (bold
//   for the bright foregrounds), 5, 30-37 and 40-47 (the bright backgrounds
//   dark); each sequence selects a reset and the whole style, at the start
//   of each row with text and where the style changes, and a reset ends
//   each row that selected one. Rows are 80 columns at most: a longer line
//   goes on in the next row. A row of 80 columns ends without CR LF, since
//   an art viewer, as a PC's ANSI driver, starts the next row after the 80th
//   column by itself. With `sauce.add`, a 0x1A and the SAUCE record follow
//   (see sauce.h): the size of what came before, the rows' count.
enum class Form { kBbs, kAnsi, kHtml, kText, kAns };

// What the web page shows beside the text, both UTF-8 (see safe_utf8).
struct PageFrame {
  std::string_view title;
  // A line under the text, such as "Generated 2026-12-22 04:30 +01:00";
  // none when empty.
  std::string_view generated;
};

// The SAUCE record at the end of the ans form.
struct AnsSauce {
  bool add = true;
  std::string_view title;  // UTF-8; in CP437, cut to 35 bytes
  std::string_view date;   // CCYYMMDD
};

// What the forms put around the text: the page's frame and charts (html)
// and the SAUCE record (ans); the other forms use none of them.
struct FormSettings {
  PageFrame page;
  AnsSauce sauce;
  // Drawn under the text, in this order (see append_svg_chart).
  std::vector<Chart> charts = {};
};

// `title` as the page's and the SAUCE record's title, no line under the page
// and no SAUCE date (spaces).
FormSettings titled(std::string_view title);

// One form of a coded text that comes in pieces. The pieces may be cut
// anywhere, inside a CR LF, between a 0x03 and its digit or inside an escape
// sequence as well: together they give the same bytes as the whole text in
// one piece.
class FormWriter {
 public:
  virtual ~FormWriter() = default;
  // Writes the form of the next piece, as far as it is known: what depends
  // on the bytes after the piece waits for them (from a 0x1A on, up to
  // kSauceMostTailBytes, for a SAUCE record that may end the text).
  virtual void write(std::string_view coded) = 0;
  // Writes what follows the last piece. Called once, after it.
  virtual void finish() = 0;
};

// The writer of `form`, which appends to `out`: the caller may take away what
// `out` holds after each call. In ansi, html and text each call leaves `out`
// ending between two whole characters, so that a console that converts its
// text can take each piece on its own. A page written in pieces has the
// title of `settings`, since its head is written before the text's end is
// known: a caller that can read the end of a file first gives find_sauce()'s
// title (see sauce.h). `palette` and `out` must outlive the writer.
std::unique_ptr<FormWriter> form_writer(Form form, const Palette& palette,
                                        const FormSettings& settings,
                                        std::string& out);
std::unique_ptr<FormWriter> form_writer(Form form, const Palette& palette,
                                        std::string_view title,
                                        std::string& out);

// A coded text (CP437, colour codes allowed), such as the board's name, as
// a title: UTF-8 on one line, without codes or control bytes.
std::string plain_title(std::string_view coded);

// The whole of `coded` in `form`, as form_writer() writes it. Given the
// whole text, the page takes the title of the SAUCE record it ends with,
// when that has one, rather than that of `settings`. `out` must be a binary
// stream (or a string stream), so that LF stays LF.
void write_form(std::ostream& out, Form form, std::string_view coded,
                const Palette& palette, const FormSettings& settings);

}  // namespace render
