#include "render/coded_text.h"

#include <string>

#include "charset/cp437.h"

namespace render {
namespace {

constexpr std::string_view kTabSpaces = "        ";
static_assert(kTabSpaces.size() == kTabWidth);

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The bytes 0x20-0x7E: the ASCII that stands for itself.
bool is_plain(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7F;
}

}  // namespace

void CodedTextReader::read(std::string_view piece) {
  while (!piece.empty()) {
    piece.remove_prefix(read_next(piece));
  }
}

std::size_t CodedTextReader::read_next(std::string_view bytes) {
  const char c = bytes[0];
  if (after_code_) {
    after_code_ = false;
    if (is_digit(c)) {
      digit_ = c - '0';
      return 1;
    }
  }
  const auto byte = static_cast<unsigned char>(c);
  if (is_plain(byte)) {
    return read_plain(bytes);
  }
  if (c == kColourCode) {
    after_code_ = true;
  } else if (byte == '\n') {
    sink_.end_line();
    column_ = 0;
  } else if (byte == '\t') {
    read_tab();
  } else if (byte >= 0x80) {
    read_high(byte);
  }
  // Every other byte is a control byte (C0 or DEL), and dropped.
  return 1;
}

std::size_t CodedTextReader::read_plain(std::string_view bytes) {
  std::size_t length = 1;
  while (length < bytes.size() &&
         is_plain(static_cast<unsigned char>(bytes[length]))) {
    ++length;
  }
  sink_.add_text(digit_, bytes.substr(0, length));
  column_ += length;
  return length;
}

void CodedTextReader::read_tab() {
  const std::size_t spaces = kTabWidth - column_ % kTabWidth;
  sink_.add_text(digit_, kTabSpaces.substr(0, spaces));
  column_ += spaces;
}

void CodedTextReader::read_high(unsigned char byte) {
  std::string utf8;  // three bytes at most: held in the string itself
  charset::append_cp437_as_utf8(utf8, byte);
  sink_.add_text(digit_, utf8);
  ++column_;
}

}  // namespace render
