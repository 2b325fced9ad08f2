#include "render/coded_text.h"

#include <algorithm>
#include <optional>

#include "render/sauce.h"

namespace render {
namespace {

constexpr std::string_view kSpaces =
    "                                                                ";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool in_range(char c, unsigned char first, unsigned char last) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= first && byte <= last;
}

// The bytes that stand for a character: ASCII 0x20-0x7E and CP437's
// 0x80-0xFF.
bool is_printable(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte != 0x7F;
}

// C0 and DEL.
bool is_control_byte(char c) {
  return in_range(c, 0x00, 0x1F) || c == '\x7F';
}

// The control bytes that read_control_byte() drops: all but a colour code,
// ESC, LF and TAB.
bool is_dropped(char c) {
  return is_control_byte(c) && c != kColourCode && c != kEscapeByte &&
         c != '\n' && c != '\t';
}

bool is_intermediate(char c) {
  return in_range(c, 0x20, 0x2F);
}

// ESC ] (OSC), P (DCS), X (SOS), ^ (PM) and _ (APC) each start a string.
bool starts_control_string(char c) {
  return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_';
}

}  // namespace

void CodedTextReader::read(std::string_view piece) {
  while (!piece.empty()) {
    if (!holding_) {
      const std::size_t mark = piece.find(kEndOfText);
      read_bytes(piece.substr(0, mark));
      if (mark == std::string_view::npos) {
        return;
      }
      piece.remove_prefix(mark);
      holding_ = true;
    }
    piece.remove_prefix(hold(piece));
  }
}

void CodedTextReader::finish() {
  if (holding_) {
    const std::string_view held = std::string_view(held_).substr(held_from_);
    const std::optional<FoundSauce> sauce = find_sauce(held);
    read_bytes(held.substr(0, sauce ? sauce->start : held.size()));
    held_.clear();
    held_from_ = 0;
    holding_ = false;
  }
  mode_ = Mode::kText;
}

std::size_t CodedTextReader::hold(std::string_view bytes) {
  const std::size_t room = kSauceMostTailBytes - (held_.size() - held_from_);
  if (room == 0) {
    release_first_mark();
    return 0;
  }
  const std::size_t taken = std::min(room, bytes.size());
  held_.append(bytes.data(), taken);
  return taken;
}

void CodedTextReader::release_first_mark() {
  const std::string_view held = std::string_view(held_).substr(held_from_);
  const std::size_t next = held.find(kEndOfText, 1);
  read_bytes(held.substr(0, next));
  if (next == std::string_view::npos) {
    held_.clear();
    held_from_ = 0;
    holding_ = false;
    return;
  }
  held_from_ += next;
  // Moving the held bytes to the front only now and then keeps a text of
  // many 0x1A from moving them for each byte.
  if (held_from_ >= kSauceMostTailBytes) {
    held_.erase(0, held_from_);
    held_from_ = 0;
  }
}

void CodedTextReader::read_bytes(std::string_view bytes) {
  while (!bytes.empty()) {
    bytes.remove_prefix(read_next(bytes));
  }
}

std::size_t CodedTextReader::read_next(std::string_view bytes) {
  const char c = bytes[0];
  switch (mode_) {
    case Mode::kText:
      if (path_ == ReadPath::kPlain) {
        return read_text(bytes);
      }
      return path_ == ReadPath::kTightLoop ? read_text_tightly<false>(bytes)
                                           : read_text_tightly<true>(bytes);
    case Mode::kAfterCode:
      return read_after_code(c);
    case Mode::kEscape:
      return read_after_escape(c);
    case Mode::kEscapeIntermediate:
      return read_escape_intermediate(c);
    case Mode::kControlSequence:
      return read_control_sequence(c);
    case Mode::kControlString:
      break;
  }
  return read_control_string(c);
}

std::size_t CodedTextReader::read_text(std::string_view bytes) {
  // Line ends and dropped bytes are read here, in one loop, until a code or
  // an ESC starts something else: most of some files is line ends.
  std::size_t taken = 0;
  while (taken < bytes.size() && mode_ == Mode::kText) {
    const std::string_view rest = bytes.substr(taken);
    if (is_printable(rest[0])) {
      taken += read_printable(rest);
    } else {
      read_control_byte(rest[0]);
      ++taken;
    }
  }
  return taken;
}

template <bool kStyleless>
std::size_t CodedTextReader::read_text_tightly(std::string_view bytes) {
  const std::size_t size = bytes.size();
  std::size_t at = 0;
  while (at < size) {
    if (kStyleless) {
      at = gather_text(bytes, at);
    } else {
      const std::size_t start = at;
      while (at < size && is_printable(bytes[at])) {
        ++at;
      }
      if (at > start) {
        sink_.add_text(style_, bytes.substr(start, at - start));
        column_ += at - start;
      }
    }
    if (at == size) {
      break;
    }
    const char c = bytes[at];
    const bool next_here = at + 1 < size;
    if (c == kColourCode && next_here) {
      // A code that no digit follows is dropped; the byte after it is read
      // as usual.
      if (is_digit(bytes[at + 1])) {
        select_digit(bytes[at + 1]);
        ++at;
      }
      ++at;
      continue;
    }
    if (c == kEscapeByte && next_here) {
      at += 1 + read_sequence(bytes.substr(at + 1));
    } else {
      read_control_byte(c);
      ++at;
    }
    if (mode_ != Mode::kText) {
      break;
    }
  }
  return at;
}

std::size_t CodedTextReader::gather_text(std::string_view bytes,
                                         std::size_t at) {
  const std::size_t size = bytes.size();
  for (;;) {
    // Each byte read gathers one byte at most.
    const std::size_t end = std::min(size, at + gathered_.size());
    std::size_t length = 0;
    while (at < end) {
      const char c = bytes[at];
      if (is_printable(c)) {
        gathered_[length] = c;
        ++length;
        ++at;
      } else if (c == kColourCode && at + 1 < size) {
        // The colour it selects is not followed.
        at += is_digit(bytes[at + 1]) ? std::size_t{2} : std::size_t{1};
      } else if (is_dropped(c)) {
        ++at;
      } else {
        break;
      }
    }
    if (length > 0) {
      sink_.add_text(style_, std::string_view(gathered_.data(), length));
      column_ += length;
    }
    // Stopped at a byte, or at the end of `bytes`; else the room ran out.
    if (at < end || at >= size) {
      return at;
    }
  }
}

std::size_t CodedTextReader::read_sequence(std::string_view bytes) {
  std::size_t taken = read_after_escape(bytes[0]);
  while (taken < bytes.size() && mode_ == Mode::kControlSequence) {
    taken += read_control_sequence(bytes[taken]);
  }
  return taken;
}

std::size_t CodedTextReader::read_printable(std::string_view bytes) {
  std::size_t length = 1;
  while (length < bytes.size() && is_printable(bytes[length])) {
    ++length;
  }
  sink_.add_text(style_, bytes.substr(0, length));
  column_ += length;
  return length;
}

void CodedTextReader::read_control_byte(char c) {
  switch (c) {
    case kColourCode:
      mode_ = Mode::kAfterCode;
      break;
    case kEscapeByte:
      mode_ = Mode::kEscape;
      break;
    case '\n':
      sink_.end_line();
      column_ = 0;
      break;
    case '\t':
      add_spaces(kTabWidth - column_ % kTabWidth);
      break;
    default:
      break;  // every other control byte, and DEL, is dropped
  }
}

std::size_t CodedTextReader::read_after_code(char c) {
  mode_ = Mode::kText;
  if (!is_digit(c)) {
    return 0;
  }
  select_digit(c);
  return 1;
}

std::size_t CodedTextReader::read_after_escape(char c) {
  if (c == '[') {
    start_control_sequence();
    mode_ = Mode::kControlSequence;
  } else if (starts_control_string(c)) {
    mode_ = Mode::kControlString;
  } else if (is_intermediate(c)) {
    mode_ = Mode::kEscapeIntermediate;
  } else {
    mode_ = Mode::kText;
    return in_range(c, 0x30, 0x7E) ? 1 : 0;
  }
  return 1;
}

std::size_t CodedTextReader::read_escape_intermediate(char c) {
  if (is_intermediate(c)) {
    return 1;
  }
  mode_ = Mode::kText;
  return in_range(c, 0x30, 0x7E) ? 1 : 0;
}

std::size_t CodedTextReader::read_control_sequence(char c) {
  if (is_digit(c)) {
    number_ = std::min(number_ * 10 + (c - '0'), kLargestSequenceNumber);
  } else if (c == ';') {
    end_parameter();
  } else if (in_range(c, 0x3A, 0x3F) || is_intermediate(c)) {
    plain_parameters_ = false;
  } else if (in_range(c, 0x40, 0x7E)) {
    end_parameter();
    end_control_sequence(c);
    mode_ = Mode::kText;
  } else {
    mode_ = Mode::kText;
    return 0;
  }
  return 1;
}

std::size_t CodedTextReader::read_control_string(char c) {
  if (c == '\a') {
    mode_ = Mode::kText;
  } else if (c == kEscapeByte) {
    // ESC \ ends the string: read as an escape sequence of its own.
    mode_ = Mode::kEscape;
  } else if (is_control_byte(c)) {
    mode_ = Mode::kText;
    return 0;
  }
  return 1;
}

void CodedTextReader::select_digit(char digit) {
  colour_.select_digit(digit - '0');
  style_ = colour_.style();
}

void CodedTextReader::start_control_sequence() {
  sequence_ = SgrSequence(colour_);
  number_ = 0;
  first_parameter_ = 0;
  first_parameter_read_ = false;
  plain_parameters_ = true;
}

void CodedTextReader::end_parameter() {
  if (!first_parameter_read_) {
    first_parameter_ = number_;
    first_parameter_read_ = true;
  }
  if (follows_colours()) {
    sequence_.add(number_);
  }
  number_ = 0;
}

void CodedTextReader::end_control_sequence(char final_byte) {
  if (!plain_parameters_) {
    return;
  }
  if (final_byte == 'm') {
    if (!follows_colours()) {
      return;
    }
    colour_ = sequence_.state();
    style_ = colour_.style();
  } else if (final_byte == 'C' && column_ < kScreenColumns) {
    const auto columns =
        static_cast<std::size_t>(std::max(first_parameter_, 1));
    add_spaces(std::min(columns, kScreenColumns - column_));
  }
}

void CodedTextReader::add_spaces(std::size_t count) {
  const Style style{style_.foreground, PcColour::kBlack, false};
  column_ += count;
  while (count > 0) {
    const std::size_t length = std::min(count, kSpaces.size());
    sink_.add_text(style, kSpaces.substr(0, length));
    count -= length;
  }
}

}  // namespace render
