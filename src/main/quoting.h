// Names and reasons made safe to print: quoted for standard error as the GNU
// tools quote names in their diagnostics (as cmd reads them on Windows), or
// with their control characters hidden for a terminal.
#pragma once

#include <string>
#include <string_view>

namespace vavuveve {

// `name` as a shell word on one line, as the GNU tools name files in their
// diagnostics ("shell-escape" style, with the colon quoted): as it is when it
// holds only letters, digits, "%+,-./@]_", "#" or "~" not first, "{" or "}"
// not alone, and printable UTF-8; else in single quotes, each ' as '\''
// (where GNU puts some names that hold one in double quotes instead) and each
// control character (C0, DEL, C1) or byte that starts no valid UTF-8 sequence
// escaped in a $'...' part: \a \b \t \n \v \f \r, \0, or three octal
// digits ('a'$'\033''[2J').
std::string shell_quoted(std::string_view name);

// `name` as cmd reads a word: in double quotes when it is empty or holds a
// character that cmd takes for syntax or for the end of a word (a space,
// & | < > ^ ( ) [ ] { } = ; ! ' + , ` ~ % or "), each " doubled, as the
// runtime reads a quoted argument; else as it is. Its characters are those
// a console shows of it (controls_as_question_marks): each control
// character (C0, DEL, C1) and each byte 0x80-0x9F outside a valid UTF-8
// sequence as '?'; other bytes, UTF-8 or not, kept, for the console to show
// as it shows the rest of its text. Within quotes cmd still expands %NAME%
// where NAME is set: no quoting prevents that.
std::string cmd_quoted(std::string_view name);

// `name` with each '/' as '\', the one separator Windows shows.
std::string with_backslashes(std::string_view name);

// A file's name as reason lines show it on this platform: a shell word on
// POSIX (shell_quoted); on Windows a cmd word (cmd_quoted) with each
// separator a backslash.
std::string quoted_name(std::string_view name);

// Any other word a reason line quotes (an argument, a setting): a shell word
// on POSIX, a cmd word on Windows, as it was typed.
std::string quoted_word(std::string_view text);

// `text` as a terminal may be shown it, as ls shows names: each control
// character (C0, DEL, C1) and each byte 0x80-0x9F outside a valid UTF-8
// sequence as '?'. Other bytes are kept, so that UTF-8 text shows whole.
std::string controls_as_question_marks(std::string_view text);

// A system's reason on one line: line ends and tabs as spaces, other control
// characters as '?'.
std::string one_line(std::string_view text);

}  // namespace vavuveve
