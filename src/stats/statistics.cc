#include "stats/statistics.h"

#include <cmath>
#include <limits>

#include "stats/date_text.h"

namespace stats {
namespace {

constexpr double kSecondsPerHour = 3600.0;
constexpr double kHoursPerDay = 24.0;
constexpr std::uint16_t kSpeedDiscountFrom = 9600;
constexpr double kSpeedDiscount = 0.8;

// The minimum and maximum follow the BBS's own comparisons: ties replace.
void compare(Statistic& statistic, double value) {
  if (value >= statistic.max) {
    statistic.max = value;
  }
  if (value <= statistic.min) {
    statistic.min = value;
  }
}

void take_in(Statistic& statistic, double value) {
  statistic.sum += value;
  compare(statistic, value);
}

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

UserStatistics reset_statistics() {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const Statistic empty{kInfinity, 0.0, -kInfinity};
  return UserStatistics{empty, empty, empty, empty, empty, empty,
                        empty, empty, empty, empty, empty, empty,
                        empty, empty, empty, empty, empty};
}

double effective_speed(std::uint16_t modem_speed) {
  const double speed = modem_speed;
  return modem_speed >= kSpeedDiscountFrom ? speed * kSpeedDiscount : speed;
}

void add_user(UserStatistics& statistics, const bbsfiles::UserRecord& user,
              std::int64_t now, const platform::Clock& clock) {
  const std::int64_t first_logon =
      date_text_to_time(user.first_logon_date.view(), clock);
  take_in(statistics.age, user.age);
  take_in(statistics.logons, user.logons);
  take_in(statistics.days_since_first_logon, days_between(first_logon, now));
  take_in(statistics.days_since_last_logon,
          days_between(std::int64_t{user.last_logon_time}, now));
  take_in(statistics.time_online, finite_seconds(user.time_online));
  take_in(statistics.modem_speed, effective_speed(user.modem_speed));
  take_in(statistics.uploads, user.uploads);
  take_in(statistics.downloads, user.downloads);
  take_in(statistics.upload_kb, user.upload_kb);
  take_in(statistics.download_kb, user.download_kb);
  compare(statistics.ratio, ratio(user.upload_kb, user.download_kb));
  take_in(statistics.email_sent, user.email_sent);
  take_in(statistics.feedback_sent, user.feedback_sent);
  take_in(statistics.msgs_posted, user.msgs_posted);
  take_in(statistics.msgs_read, user.msgs_read);
  take_in(statistics.chains_run, user.chains_run);
  take_in(statistics.gfiles_read, user.gfiles_read);
}

}  // namespace stats
