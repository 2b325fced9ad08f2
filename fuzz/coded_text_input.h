// The layout of an input of the coded-text fuzz target, shared with the tool
// that writes its seeds: ten palette bytes, whose low four bits are the PC
// colour of digits 0 to 9; a count of cuts, its low four bits; a byte for
// each cut, one less than the length of the piece before it; then the coded
// text. Cuts that reach past the text's end are left off.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace coded_text_input {

inline constexpr std::size_t kPaletteBytes = 10;
inline constexpr std::size_t kHeaderBytes = kPaletteBytes + 1;
inline constexpr unsigned char kCutCountMask = 0x0F;
inline constexpr unsigned char kColourMask = 0x0F;

// An input in this layout.
inline std::vector<unsigned char> encode(
    const std::vector<unsigned char>& palette,
    const std::vector<unsigned char>& piece_lengths, std::string_view text) {
  std::vector<unsigned char> input(palette.begin(), palette.end());
  input.resize(kPaletteBytes, 0);
  input.push_back(static_cast<unsigned char>(piece_lengths.size()));
  for (const unsigned char length : piece_lengths) {
    input.push_back(static_cast<unsigned char>(length - 1));
  }
  input.insert(input.end(), text.begin(), text.end());
  return input;
}

}  // namespace coded_text_input
