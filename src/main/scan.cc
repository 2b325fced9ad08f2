#include "main/scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "bbsfiles/user_record.h"
#include "stats/date_text.h"

namespace vavuveve {
namespace {

constexpr std::uint16_t kExcludedSpeed1 = 38400;
constexpr std::uint16_t kExcludedSpeed2 = 57600;
constexpr std::int64_t kRecordSize = bbsfiles::kUserRecordSize;
// Records are read 128 at a time into one buffer, reused for the whole list:
// reads as large as cat's keep the system's share of the work as small. The
// buffer lives in the scan's frame; allocated, a block this size would get a
// mapping of its own, which proved slower to read into. It is aligned to a
// cache line: the kernel's copy into a buffer that starts a few bytes past a
// page boundary is several times slower, and where the frame put it was a
// matter of chance (bench/run.sh's 99th percentile shows the tail).
constexpr std::size_t kReadSize = 128 * bbsfiles::kUserRecordSize;

// Hands out the list's records in order. Once a read comes back empty it
// yields nothing more, and it never asks for more than `slot_count` records.
class RecordReader {
 public:
  RecordReader(platform::InputFile& file, std::int64_t slot_count)
      : file_(file),
        bytes_wanted_(std::max<std::int64_t>(slot_count, 0) * kRecordSize) {}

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

  alignas(64) std::array<unsigned char, kReadSize> buffer_;
  platform::InputFile& file_;
  std::size_t filled_ = 0;
  std::size_t used_ = 0;
  std::int64_t bytes_wanted_;
  bool at_end_ = false;
};

// The time of each record's first-logon date, by date_text_to_time. Boards
// list their users in joining order, several on most days, so a record whose
// date text is the one before's takes that one's time. On the benchmark's
// realistic list, half the records do: 2.0 M instructions fewer of 25 M
// (callgrind), about 0.2 ms.
class FirstLogonTimes {
 public:
  explicit FirstLogonTimes(const platform::LocalMidnight& local_midnight)
      : local_midnight_(local_midnight) {}

  std::int64_t time_of(const bbsfiles::DateText& text) {
    if (!known_ || !same_bytes(text, last_text_)) {
      last_text_ = text;
      last_time_ = date_text_to_time(text.view(), local_midnight_);
      known_ = true;
    }
    return last_time_;
  }

 private:
  // Compared as a number of eight bytes and one more, not by memcmp():
  // 0.8 M instructions fewer on the realistic list (callgrind).
  static bool same_bytes(const bbsfiles::DateText& a,
                         const bbsfiles::DateText& b) {
    static_assert(sizeof a.chars == 9);
    std::uint64_t a_start;
    std::uint64_t b_start;
    std::memcpy(&a_start, a.chars.data(), sizeof a_start);
    std::memcpy(&b_start, b.chars.data(), sizeof b_start);
    return a.length == b.length && a_start == b_start &&
           a.chars[8] == b.chars[8];
  }

  const platform::LocalMidnight& local_midnight_;
  bbsfiles::DateText last_text_;
  std::int64_t last_time_ = 0;
  bool known_ = false;
};

}  // namespace

std::int64_t slot_count_for_length(std::int64_t length) {
  return length / kRecordSize + (length % kRecordSize == 0 ? 1 : 0);
}

bool is_admitted(std::int64_t slot, const bbsfiles::UserRecord& user) {
  return slot > 1 && user.status_flags == 0 &&
         user.modem_speed != kExcludedSpeed1 &&
         user.modem_speed != kExcludedSpeed2;
}

std::int64_t date_text_to_time(std::string_view text,
                               const platform::LocalMidnight& local_midnight) {
  const std::optional<stats::CalendarDate> date = stats::parse_date_text(text);
  if (!date) {
    return 0;
  }
  return local_midnight(date->year, date->month, date->day);
}

std::int64_t scan_user_list(platform::InputFile& user_list,
                            std::int64_t slot_count, std::int64_t now,
                            const platform::LocalMidnight& local_midnight,
                            stats::UserStatistics& statistics,
                            ProgressLine& progress) {
  RecordReader reader(user_list, slot_count);
  FirstLogonTimes first_logons(local_midnight);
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
      stats::add_user(statistics, user,
                      first_logons.time_of(user.first_logon_date), now);
    }
  }
  progress.finish();
  return user_count;
}

}  // namespace vavuveve
