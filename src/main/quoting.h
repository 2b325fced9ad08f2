// Names and reasons made safe to print: quoted for standard error as the GNU
// tools quote names in their diagnostics, or with their control characters
// hidden for a terminal.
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

// `text` as a terminal may be shown it, as ls shows names: each control
// character (C0, DEL, C1) and each byte 0x80-0x9F outside a valid UTF-8
// sequence as '?'. Other bytes are kept, so that UTF-8 text shows whole.
std::string controls_as_question_marks(std::string_view text);

// A system's reason on one line: line ends and tabs as spaces, other control
// characters as '?'.
std::string one_line(std::string_view text);

}  // namespace vavuveve
