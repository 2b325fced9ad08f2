// UTF-8 decoded one character at a time, and texts that reach a form as
// UTF-8 from outside the board's files, such as a file's name, made safe to
// put out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace render {

// One valid UTF-8 sequence: its length in bytes (0 when there is none) and
// the character it encodes.
struct Utf8Sequence {
  std::size_t length = 0;
  char32_t code_point = 0;
};

// The valid UTF-8 sequence that `bytes` (not empty) starts with: no overlong
// form, no surrogate, nothing above U+10FFFF.
Utf8Sequence utf8_sequence_at(std::string_view bytes);

// C0, DEL and C1: the characters a terminal may take for commands.
bool is_control(char32_t code_point);

// `bytes` with each valid UTF-8 sequence kept, each byte that starts no valid
// one shown as U+FFFD, and the control characters (C0, DEL and C1) dropped.
std::string safe_utf8(std::string_view bytes);

}  // namespace render
