#include "main/scan.h"

#include <array>

#include "dates/first_logon.h"
#include "main/record_reader.h"

namespace vavuveve {
namespace {

constexpr std::uint16_t kExcludedSpeed1 = 38400;
constexpr std::uint16_t kExcludedSpeed2 = 57600;
constexpr std::int64_t kRecordSize = bbsfiles::kUserRecordSize;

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

bool is_admitted(std::int64_t slot, const bbsfiles::UserRecord& user) {
  return selection_of(slot, user) == Selection::kAdmitted;
}

std::int64_t scan_user_list(platform::InputFile& user_list,
                            std::int64_t slot_count, std::int64_t now,
                            const dates::LocalTime& local_time,
                            stats::UserStatistics& statistics,
                            stats::Glance& glance, ProgressLine& progress) {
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
          user, first.date,
          values[stats::index_of(stats::Quantity::kDaysSinceLastLogon)]);
    }
  }
  progress.finish();
  return user_count;
}

}  // namespace vavuveve
