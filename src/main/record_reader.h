// The user list's records handed out in order, read many at a time into one
// buffer: the scan's and the check's one way of reading the list.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "bbsfiles/user_record.h"
#include "platform/platform.h"

namespace vavuveve {

// Records are read 128 at a time into one buffer, reused for the whole list:
// reads as large as cat's keep the system's share of the work as small.
constexpr std::size_t kReadSize = 128 * bbsfiles::kUserRecordSize;

// The buffer lives in the scan's frame, aligned to a cache line. Allocated, a
// block this size would get a mapping of its own, made and unmade by system
// calls, whose start lies a few bytes past a page boundary, where the
// kernel's copy into it is slower; and where a frame puts an array of bytes
// is a matter of chance, hence the alignment. The benchmark case read_buffer
// shows the gain, in the median and in the 99th percentile. Built with
// VAVUVEVE_PLAIN_READ_BUFFER, the buffer is allocated.
struct alignas(64) FrameBuffer {
  std::array<unsigned char, kReadSize> bytes;
  unsigned char* data() { return bytes.data(); }
  static constexpr std::size_t size() { return kReadSize; }
};
struct AllocatedBuffer {
  std::vector<unsigned char> bytes = std::vector<unsigned char>(kReadSize);
  unsigned char* data() { return bytes.data(); }
  static constexpr std::size_t size() { return kReadSize; }
};
using ReadBuffer = std::conditional_t<VAVUVEVE_PLAIN_READ_BUFFER != 0,
                                      AllocatedBuffer, FrameBuffer>;

// Hands out the list's records in order. Once a read comes back empty it
// yields nothing more, and it never asks for more than `slot_count` records.
class RecordReader {
 public:
  RecordReader(platform::InputFile& file, std::int64_t slot_count)
      : file_(file),
        bytes_wanted_(std::max<std::int64_t>(slot_count, 0) *
                      static_cast<std::int64_t>(bbsfiles::kUserRecordSize)) {}

  // The next record's kUserRecordSize bytes, or null when no whole record is
  // left.
  const unsigned char* next() {
    if (filled_ - used_ < bbsfiles::kUserRecordSize) {
      refill();
    }
    if (filled_ - used_ < bbsfiles::kUserRecordSize) {
      return nullptr;
    }
    const unsigned char* record = buffer_.data() + used_;
    used_ += bbsfiles::kUserRecordSize;
    return record;
  }

 private:
  void refill() {
    const std::size_t left = filled_ - used_;
    std::memmove(buffer_.data(), buffer_.data() + used_, left);
    filled_ = left;
    used_ = 0;
    while (!at_end_ && filled_ < buffer_.size() && bytes_wanted_ > 0) {
      const std::size_t room = std::min(
          buffer_.size() - filled_, static_cast<std::size_t>(bytes_wanted_));
      const std::size_t got = file_.read(buffer_.data() + filled_, room);
      if (got == 0) {
        at_end_ = true;
      }
      filled_ += got;
      bytes_wanted_ -= static_cast<std::int64_t>(got);
    }
  }

  ReadBuffer buffer_;
  platform::InputFile& file_;
  std::size_t filled_ = 0;
  std::size_t used_ = 0;
  std::int64_t bytes_wanted_;
  bool at_end_ = false;
};

}  // namespace vavuveve
