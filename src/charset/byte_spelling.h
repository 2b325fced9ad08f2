// A text turned into another byte for byte through a table of what each
// byte becomes, in one pass: the conversions of CP437 text into UTF-8 and
// into a web page's escaped UTF-8 that the forms put out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace charset {

// What one byte becomes: its first `length` bytes, at most N.
template <std::size_t N>
struct ByteSpelling {
  std::array<char, N> bytes{};
  std::uint8_t length = 0;
};

template <std::size_t N>
using SpellingTable = std::array<ByteSpelling<N>, 256>;

// Puts each byte of `text` as `table` spells it at `out`, which must have
// room for N bytes a byte; returns the end of what it put. Each spelling is
// copied whole, N bytes, which is cheaper than copying `length` of them.
template <std::size_t N>
char* spell(char* out, std::string_view text, const SpellingTable<N>& table) {
  for (const char c : text) {
    const ByteSpelling<N>& spelling = table[static_cast<unsigned char>(c)];
    std::memcpy(out, spelling.bytes.data(), N);
    out += spelling.length;
  }
  return out;
}

// As spell(), for a table that spells each ASCII byte (below 0x80) as that
// byte alone: eight bytes that are all ASCII are copied as one word. Each
// word that holds another byte is spelt byte by byte, as the rest at the end.
template <std::size_t N>
char* spell_ascii_by_words(char* out, std::string_view text,
                           const SpellingTable<N>& table) {
  constexpr std::size_t kWordBytes = 8;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  while (text.size() >= kWordBytes) {
    // Which byte of the word is which does not matter to the test.
    std::uint64_t word = 0;
    std::memcpy(&word, text.data(), kWordBytes);
    if ((word & kHighBits) == 0) {
      std::memcpy(out, text.data(), kWordBytes);
      out += kWordBytes;
    } else {
      out = spell(out, text.substr(0, kWordBytes), table);
    }
    text.remove_prefix(kWordBytes);
  }
  return spell(out, text, table);
}

// Appends each byte of `text` as `table` spells it, spelt a buffer at a
// time.
template <std::size_t N>
void append_spelled(std::string& out, std::string_view text,
                    const SpellingTable<N>& table) {
  constexpr std::size_t kBytesAtATime = 256;
  std::array<char, kBytesAtATime * N> buffer;
  while (!text.empty()) {
    const std::string_view part = text.substr(0, kBytesAtATime);
    const char* const end = spell(buffer.data(), part, table);
    out.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    text.remove_prefix(part.size());
  }
}

}  // namespace charset
