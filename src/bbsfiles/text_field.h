// NUL-terminated texts inside fixed-size records.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace bbsfiles {

// Length of the text that starts at `offset` of a record of `record_size`
// bytes: up to its NUL byte, or to the record's end when there is none, and
// never more than `limit`.
inline std::size_t text_length(const unsigned char* record,
                               std::size_t record_size, std::size_t offset,
                               std::size_t limit = std::string::npos) {
  const std::size_t room = std::min(record_size - offset, limit);
  const void* nul = std::memchr(record + offset, 0, room);
  return nul == nullptr
             ? room
             : static_cast<std::size_t>(static_cast<const unsigned char*>(nul) -
                                        (record + offset));
}

// The text at `offset`, byte for byte.
inline std::string text_at(const unsigned char* record, std::size_t record_size,
                           std::size_t offset) {
  const unsigned char* start = record + offset;
  return std::string(start, start + text_length(record, record_size, offset));
}

}  // namespace bbsfiles
