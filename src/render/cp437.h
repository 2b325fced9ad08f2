// Code page 437, the PC's character set, read as Unicode: the bytes 0x80 to
// 0xFF of the board's texts are its accented letters, box lines and symbols.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace render {

// The code points of the bytes 0x80 to 0xFF, in byte order.
extern const std::array<char32_t, 128> kCp437High;

// Appends `byte` read as CP437, in UTF-8. A byte below 0x80 is appended as
// it is, control bytes included: callers that must not pass those on drop
// them first.
void append_cp437_as_utf8(std::string& out, unsigned char byte);

// All of `text` read as CP437, in UTF-8, byte for byte (control bytes kept).
std::string cp437_to_utf8(std::string_view text);

// All of `text` read as CP437, in UTF-16, one unit a byte (control bytes
// kept): the characters a Windows console is written in.
std::u16string cp437_to_utf16(std::string_view text);

}  // namespace render
