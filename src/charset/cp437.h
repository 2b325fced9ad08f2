// Code page 437, the PC's character set, read as Unicode: the bytes 0x80 to
// 0xFF of the board's texts and names are its accented letters, box lines and
// symbols. Shared by the forms the report is written in, the lookup of the
// folders the board names and the Windows console.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "charset/byte_spelling.h"

namespace charset {

// The code points of the bytes 0x80 to 0xFF, in byte order.
extern const std::array<char32_t, 128> kCp437High;

// The character `byte` stands for in CP437; a byte below 0x80 stands for
// itself, control bytes included.
char32_t cp437_character(unsigned char byte);

// The CP437 byte that stands for `code_point`, if one does: a character
// below U+0080 is its own byte, control characters included.
std::optional<unsigned char> cp437_byte(char32_t code_point);

// Appends `code_point`, which must be below U+10000 (as every character of
// CP437 is), in UTF-8.
void append_utf8(std::string& out, char32_t code_point);

// Appends `byte` read as CP437, in UTF-8. A byte below 0x80 is appended as
// it is, control bytes included: callers that must not pass those on drop
// them first.
void append_cp437_as_utf8(std::string& out, unsigned char byte);

// Appends all of `text` read as CP437, in UTF-8, byte for byte (control
// bytes kept). It goes through a table of each byte's UTF-8 made once, in
// one pass, rather than looking for stretches of ASCII to append whole and
// converting each other byte by itself, as the plain path does: that spares
// a second look at every byte (benchmark case cp437_table). Built with
// VAVUVEVE_PLAIN_CP437_TABLE, it takes the plain path.
void append_cp437_text_as_utf8(std::string& out, std::string_view text);

// The two paths, which append the same bytes.
void append_cp437_text_as_utf8_by_table(std::string& out,
                                        std::string_view text);
void append_cp437_text_as_utf8_plainly(std::string& out, std::string_view text);

// The UTF-8 of each byte read as CP437, control bytes kept: the table of
// append_cp437_text_as_utf8_by_table, made once. Its spellings have room
// for 4 bytes, a size copied as one word, of which they use 1 to 3.
const SpellingTable<4>& cp437_utf8_table();

// All of `text` read as CP437, in UTF-8, byte for byte (control bytes kept).
std::string cp437_to_utf8(std::string_view text);

// All of `text` read as CP437, in UTF-16, one unit a byte (control bytes
// kept): the characters a Windows console is written in.
std::u16string cp437_to_utf16(std::string_view text);

}  // namespace charset
