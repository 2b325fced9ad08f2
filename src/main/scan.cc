#include "main/scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "dates/first_logon.h"

namespace vavuveve {
namespace {

constexpr std::uint16_t kExcludedSpeed1 = 38400;
constexpr std::uint16_t kExcludedSpeed2 = 57600;
constexpr std::int64_t kRecordSize = bbsfiles::kUserRecordSize;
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
        bytes_wanted_(std::max<std::int64_t>(slot_count, 0) * kRecordSize) {}

  // Why the list could not be read to its end, if a read failed.
  const std::string& read_error() const { return read_error_; }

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
      platform::Count got = file_.read(buffer_.data() + filled_, room);
      if (got.count == 0) {
        at_end_ = true;
        read_error_ = std::move(got.error);
      }
      filled_ += got.count;
      bytes_wanted_ -= static_cast<std::int64_t>(got.count);
    }
  }

  ReadBuffer buffer_;
  platform::InputFile& file_;
  std::size_t filled_ = 0;
  std::size_t used_ = 0;
  std::int64_t bytes_wanted_;
  bool at_end_ = false;
  std::string read_error_;
};

// The local clock's offset at the user's last call, for its hour and
// weekday; none is asked for a user that never called.
std::int64_t last_call_offset(const bbsfiles::UserRecord& user,
                              const dates::LocalTime& local_time) {
  if (user.last_logon_time == 0) {
    return 0;
  }
  return local_time.utc_offset_at(std::int64_t{user.last_logon_time})
      .value_or(0);
}

}  // namespace

std::int64_t slot_count_for_length(std::int64_t length) {
  return length / kRecordSize + (length % kRecordSize == 0 ? 1 : 0);
}

Selection selection_of(std::int64_t slot, const bbsfiles::UserRecord& user) {
  if (slot <= 1) {
    return Selection::kFirstSlots;
  }
  if (user.status_flags != 0) {
    return Selection::kStatusFlags;
  }
  if (user.modem_speed == kExcludedSpeed1) {
    return Selection::kSpeed38400;
  }
  if (user.modem_speed == kExcludedSpeed2) {
    return Selection::kSpeed57600;
  }
  return Selection::kAdmitted;
}

// The rule of selection_of once more, as one expression: the scan's loop
// built on selection_of's chain of returns ran some twenty instructions a
// record slower (callgrind, the realistic list). A test holds the two equal.
bool is_admitted(std::int64_t slot, const bbsfiles::UserRecord& user) {
  return slot > 1 && user.status_flags == 0 &&
         user.modem_speed != kExcludedSpeed1 &&
         user.modem_speed != kExcludedSpeed2;
}

ScanCount scan_user_list(platform::InputFile& user_list,
                         std::int64_t slot_count, std::int64_t now,
                         const dates::LocalTime& local_time,
                         stats::UserStatistics& statistics,
                         stats::Glance& glance, ProgressLine& progress,
                         ScanHook* hook) {
  RecordReader reader(user_list, slot_count);
  dates::FirstLogonTimes first_logons(local_time);
  std::int64_t user_count = 0;
  for (std::int64_t slot = 0; slot < slot_count; ++slot) {
    const unsigned char* bytes = reader.next();
    if (bytes == nullptr) {
      break;  // every later slot would read nothing too
    }
    progress.show(slot, slot_count);
    const bbsfiles::UserRecord user = bbsfiles::decode_user_record(bytes);
    if (is_admitted(slot, user)) {
      ++user_count;
      // Each of the user's figures worked out once, for both.
      const dates::FirstLogon& first = first_logons.of(user.first_logon_date);
      const std::array<double, stats::kQuantityCount> values =
          stats::user_values(user, first.time, now);
      statistics.take_in(values);
      glance.take_in(
          user, {first.date,
                 values[stats::index_of(stats::Quantity::kDaysSinceFirstLogon)],
                 values[stats::index_of(stats::Quantity::kDaysSinceLastLogon)],
                 last_call_offset(user, local_time)});
      if (hook != nullptr) {
        hook->admitted(slot, user, first);
      }
    } else if (hook != nullptr) {
      hook->kept_out(selection_of(slot, user));
    }
  }
  progress.finish();
  return {user_count, reader.read_error()};
}

}  // namespace vavuveve
