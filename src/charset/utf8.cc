#include "charset/utf8.h"

#include <algorithm>
#include <utility>

namespace charset {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr char16_t kReplacementUnit = 0xFFFD;

// How many bytes a sequence with this first byte has, and its smallest code
// point (a smaller one is an overlong form); length 0 for a byte that starts
// none.
struct Lead {
  std::size_t length = 0;
  char32_t smallest = 0;
};

Lead lead_of(unsigned char byte) {
  if (byte < 0x80) {
    return {1, 0};
  }
  if (byte >= 0xC2 && byte <= 0xDF) {
    return {2, 0x80};
  }
  if (byte >= 0xE0 && byte <= 0xEF) {
    return {3, 0x800};
  }
  if (byte >= 0xF0 && byte <= 0xF4) {
    return {4, 0x10000};
  }
  return {};
}

bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Whether `bytes` (not empty) are the start of a sequence that more bytes
// could finish: a first byte and fewer continuation bytes than it needs.
bool is_cut_short(std::string_view bytes) {
  const Lead lead = lead_of(static_cast<unsigned char>(bytes[0]));
  return bytes.size() < lead.length &&
         std::all_of(bytes.begin() + 1, bytes.end(), is_continuation);
}

void append_utf16(std::u16string& out, char32_t code_point) {
  if (code_point < 0x10000) {
    out += static_cast<char16_t>(code_point);
  } else {
    const char32_t above = code_point - 0x10000;
    out += static_cast<char16_t>(0xD800 + (above >> 10));
    out += static_cast<char16_t>(0xDC00 + (above & 0x3FF));
  }
}

}  // namespace

Utf8Sequence utf8_sequence_at(std::string_view bytes) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  const Lead lead = lead_of(first);
  if (lead.length == 0 || bytes.size() < lead.length) {
    return {};
  }
  if (lead.length == 1) {
    return {1, first};
  }
  char32_t code_point = first & (0x7F >> lead.length);
  for (std::size_t i = 1; i < lead.length; ++i) {
    if (!is_continuation(bytes[i])) {
      return {};
    }
    code_point =
        code_point << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  }
  if (code_point < lead.smallest || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return {};
  }
  return {lead.length, code_point};
}

bool is_control(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

std::string safe_utf8(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    const Utf8Sequence sequence = utf8_sequence_at(bytes);
    if (sequence.length == 0) {
      out += kReplacement;
      bytes.remove_prefix(1);
      continue;
    }
    if (!is_control(sequence.code_point)) {
      out += bytes.substr(0, sequence.length);
    }
    bytes.remove_prefix(sequence.length);
  }
  return out;
}

std::u16string Utf8ToUtf16::convert(std::string_view piece) {
  const std::string text = std::move(unfinished_) + std::string(piece);
  unfinished_.clear();
  std::u16string out;
  std::string_view rest = text;
  while (!rest.empty()) {
    const Utf8Sequence sequence = utf8_sequence_at(rest);
    if (sequence.length > 0) {
      append_utf16(out, sequence.code_point);
      rest.remove_prefix(sequence.length);
    } else if (is_cut_short(rest)) {
      unfinished_ = std::string(rest);
      break;
    } else {
      out += kReplacementUnit;
      rest.remove_prefix(1);
    }
  }
  return out;
}

std::u16string Utf8ToUtf16::finish() {
  std::u16string out(unfinished_.size(), kReplacementUnit);
  unfinished_.clear();
  return out;
}

}  // namespace charset
