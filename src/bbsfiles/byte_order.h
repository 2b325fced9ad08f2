// Loaders and storers for the little-endian, unaligned fields of the BBS's
// binary files and of the records the forms write. Each takes a pointer to
// enough bytes; callers check the record size once, before decoding.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

namespace bbsfiles {

inline std::uint16_t load_u16le(const unsigned char* p) {
  return static_cast<std::uint16_t>(std::uint16_t{p[0]} | std::uint16_t{p[1]}
                                                              << 8);
}

inline std::uint32_t load_u32le(const unsigned char* p) {
  // Widen first: a byte >= 0x80 shifted left by 24 as int overflows.
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
         std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

inline float load_f32le(const unsigned char* p) {
  static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4);
  const std::uint32_t bits = load_u32le(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline void store_u16le(unsigned char* p, std::uint16_t value) {
  p[0] = static_cast<unsigned char>(value & 0xFF);
  p[1] = static_cast<unsigned char>(value >> 8);
}

inline void store_u32le(unsigned char* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    p[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
  }
}

}  // namespace bbsfiles
