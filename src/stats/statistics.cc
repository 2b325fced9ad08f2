#include "stats/statistics.h"

#include <cmath>

namespace stats {
namespace {

constexpr double kSecondsPerHour = 3600.0;
constexpr double kHoursPerDay = 24.0;
constexpr std::uint16_t kSpeedDiscountFrom = 9600;
constexpr double kSpeedDiscount = 0.8;

double days_between(std::int64_t earlier, std::int64_t later) {
  return static_cast<double>(later - earlier) / kHoursPerDay / kSecondsPerHour;
}

// Damaged records may hold NaN or an infinity here; neither has a meaning.
double finite_seconds(float seconds) {
  return std::isfinite(seconds) ? static_cast<double>(seconds) : 0.0;
}

double ratio(std::uint32_t upload_kb, std::uint32_t download_kb) {
  if (download_kb == 0) {
    return 1.0;
  }
  return static_cast<double>(upload_kb) / static_cast<double>(download_kb);
}

}  // namespace

double effective_speed(std::uint16_t modem_speed) {
  const double speed = modem_speed;
  return modem_speed >= kSpeedDiscountFrom ? speed * kSpeedDiscount : speed;
}

std::array<double, kQuantityCount> user_values(const bbsfiles::UserRecord& user,
                                               std::int64_t first_logon,
                                               std::int64_t now) {
  std::array<double, kQuantityCount> values{};
  const auto set = [&](Quantity q, double value) {
    values[index_of(q)] = value;
  };
  set(Quantity::kAge, user.age);
  set(Quantity::kLogons, user.logons);
  set(Quantity::kDaysSinceFirstLogon, days_between(first_logon, now));
  set(Quantity::kDaysSinceLastLogon,
      days_between(std::int64_t{user.last_logon_time}, now));
  set(Quantity::kTimeOnline, finite_seconds(user.time_online));
  set(Quantity::kModemSpeed, effective_speed(user.modem_speed));
  set(Quantity::kEmailSent, user.email_sent);
  set(Quantity::kFeedbackSent, user.feedback_sent);
  set(Quantity::kMsgsPosted, user.msgs_posted);
  set(Quantity::kMsgsRead, user.msgs_read);
  set(Quantity::kChainsRun, user.chains_run);
  set(Quantity::kGfilesRead, user.gfiles_read);
  set(Quantity::kUploads, user.uploads);
  set(Quantity::kUploadKb, user.upload_kb);
  set(Quantity::kDownloads, user.downloads);
  set(Quantity::kDownloadKb, user.download_kb);
  set(Quantity::kRatio, ratio(user.upload_kb, user.download_kb));
  return values;
}

void UserStatistics::set(Quantity q, const Statistic& statistic) {
  const std::size_t i = index_of(q);
  min_[i] = statistic.min;
  sum_[i] = statistic.sum;
  max_[i] = statistic.max;
}

// The minimum and maximum follow the BBS's own comparisons: ties replace
// (which only a zero's sign shows). Written so as to compile to the
// processor's minimum and maximum, which take the second operand on a tie;
// no value here is NaN. On the benchmark's realistic list, 2.9 M
// instructions fewer than `values[i] >= max_[i] ? ...` (callgrind), about
// 0.3 ms.
void UserStatistics::take_in(const std::array<double, kQuantityCount>& values) {
  for (std::size_t i = 0; i < kQuantityCount; ++i) {
    max_[i] = max_[i] > values[i] ? max_[i] : values[i];
    min_[i] = min_[i] < values[i] ? min_[i] : values[i];
  }
  // The ratio, last, keeps no sum: its average comes from the kB sums.
  static_assert(index_of(Quantity::kRatio) == kQuantityCount - 1);
  for (std::size_t i = 0; i < index_of(Quantity::kRatio); ++i) {
    sum_[i] += values[i];
  }
}

void add_user(UserStatistics& statistics, const bbsfiles::UserRecord& user,
              std::int64_t first_logon, std::int64_t now) {
  statistics.take_in(user_values(user, first_logon, now));
}

}  // namespace stats
