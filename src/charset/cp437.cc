#include "charset/cp437.h"

#include <algorithm>
#include <cstdint>

namespace charset {

// Constant here, so that the table of each byte's UTF-8 below is made by the
// compiler.
// clang-format off
constexpr std::array<char32_t, 128> kCp437High = {
    // 0x80: Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // 0x90: É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    // 0xA0: á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0: ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // 0xC0: └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // 0xD0: ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    // 0xF0: ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ and the no-break space
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

namespace {

char utf8_byte(std::uint32_t bits) {
  return static_cast<char>(static_cast<unsigned char>(bits));
}

// Every character of the table is below U+10000: one UTF-16 unit.
char16_t cp437_utf16_unit(char c) {
  return static_cast<char16_t>(cp437_character(static_cast<unsigned char>(c)));
}

constexpr bool kConvertByTable = !VAVUVEVE_PLAIN_CP437_TABLE;

constexpr char utf8_unit(std::uint32_t bits) {
  return static_cast<char>(static_cast<unsigned char>(bits & 0xFF));
}

constexpr ByteSpelling<4> utf8_spelling(char32_t code_point) {
  const std::uint32_t c = code_point;
  ByteSpelling<4> spelling;
  if (c < 0x80) {
    spelling.bytes[0] = utf8_unit(c);
    spelling.length = 1;
  } else if (c < 0x800) {
    spelling.bytes[0] = utf8_unit(0xC0 | c >> 6);
    spelling.bytes[1] = utf8_unit(0x80 | (c & 0x3F));
    spelling.length = 2;
  } else {
    spelling.bytes[0] = utf8_unit(0xE0 | c >> 12);
    spelling.bytes[1] = utf8_unit(0x80 | (c >> 6 & 0x3F));
    spelling.bytes[2] = utf8_unit(0x80 | (c & 0x3F));
    spelling.length = 3;
  }
  return spelling;
}

constexpr SpellingTable<4> make_utf8_table() {
  SpellingTable<4> table;
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    table[byte] = utf8_spelling(byte < 0x80 ? static_cast<char32_t>(byte)
                                            : kCp437High[byte - 0x80]);
  }
  return table;
}

constexpr SpellingTable<4> kUtf8Table = make_utf8_table();

// ASCII is its own UTF-8: appends the stretch of it that `text` starts with
// whole, and returns its length.
std::size_t append_ascii_start(std::string& out, std::string_view text) {
  std::size_t ascii = 0;
  while (ascii < text.size() &&
         static_cast<unsigned char>(text[ascii]) < 0x80) {
    ++ascii;
  }
  out.append(text.data(), ascii);
  return ascii;
}

}  // namespace

char32_t cp437_character(unsigned char byte) {
  return byte < 0x80 ? char32_t{byte} : kCp437High[byte - 0x80u];
}

std::optional<unsigned char> cp437_byte(char32_t code_point) {
  if (code_point < 0x80) {
    return static_cast<unsigned char>(code_point);
  }
  for (std::size_t i = 0; i < kCp437High.size(); ++i) {
    if (kCp437High[i] == code_point) {
      return static_cast<unsigned char>(0x80 + i);
    }
  }
  return std::nullopt;
}

void append_utf8(std::string& out, char32_t code_point) {
  const std::uint32_t c = code_point;
  if (c < 0x80) {
    out += utf8_byte(c);
  } else if (c < 0x800) {
    out += utf8_byte(0xC0 | c >> 6);
    out += utf8_byte(0x80 | (c & 0x3F));
  } else {
    out += utf8_byte(0xE0 | c >> 12);
    out += utf8_byte(0x80 | (c >> 6 & 0x3F));
    out += utf8_byte(0x80 | (c & 0x3F));
  }
}

void append_cp437_as_utf8(std::string& out, unsigned char byte) {
  append_utf8(out, cp437_character(byte));
}

void append_cp437_text_as_utf8(std::string& out, std::string_view text) {
  if (kConvertByTable) {
    append_cp437_text_as_utf8_by_table(out, text);
  } else {
    append_cp437_text_as_utf8_plainly(out, text);
  }
}

const SpellingTable<4>& cp437_utf8_table() {
  return kUtf8Table;
}

void append_cp437_text_as_utf8_by_table(std::string& out,
                                        std::string_view text) {
  // A text that starts with ASCII, as most of a report's stretches are,
  // appends that part whole.
  const std::size_t ascii = append_ascii_start(out, text);
  if (ascii < text.size()) {
    append_spelled(out, text.substr(ascii), kUtf8Table);
  }
}

void append_cp437_text_as_utf8_plainly(std::string& out,
                                       std::string_view text) {
  while (!text.empty()) {
    std::size_t ascii = append_ascii_start(out, text);
    if (ascii < text.size()) {
      append_cp437_as_utf8(out, static_cast<unsigned char>(text[ascii]));
      ++ascii;
    }
    text.remove_prefix(ascii);
  }
}

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_cp437_text_as_utf8(out, text);
  return out;
}

std::u16string cp437_to_utf16(std::string_view text) {
  std::u16string out(text.size(), u'\0');
  std::transform(text.begin(), text.end(), out.begin(), cp437_utf16_unit);
  return out;
}

}  // namespace charset
