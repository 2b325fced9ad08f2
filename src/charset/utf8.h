// UTF-8 decoded one character at a time; texts that reach a form as UTF-8
// from outside the board's files, such as a file's name, made safe to put
// out; and UTF-8 turned into UTF-16, the characters a Windows console is
// written in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace charset {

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

// UTF-8 that comes in pieces, turned into UTF-16: a sequence cut at the end
// of one piece is finished by the next. Each byte that starts no valid
// sequence becomes U+FFFD; control characters are kept.
class Utf8ToUtf16 {
 public:
  // The characters of what the last piece left unfinished and `piece`,
  // less what `piece` leaves unfinished.
  std::u16string convert(std::string_view piece);
  // What the last piece left unfinished, one U+FFFD a byte: the text ended
  // inside a sequence.
  std::u16string finish();

 private:
  std::string unfinished_;
};

}  // namespace charset
