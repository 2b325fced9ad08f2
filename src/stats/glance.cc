#include "stats/glance.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace stats {
namespace {

// 1970-01-01 was a Thursday, kWeekdays' index 3.
constexpr std::int64_t kWeekdayOfDayZero = 3;

std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return quotient * divisor > value ? quotient - 1 : quotient;
}

// Adds one to each window of kRecentDays that `days` (>= 0) lies within.
void count_within(std::array<std::int64_t, kRecentDays.size()>& counts,
                  double days) {
  for (std::size_t i = 0; i < kRecentDays.size(); ++i) {
    if (days < kRecentDays[i]) {
      ++counts[i];
    }
  }
}

}  // namespace

TimeOfWeek time_of_week_at(std::int64_t instant, std::int64_t utc_offset) {
  const std::int64_t local = instant + utc_offset;
  const std::int64_t days = floor_div(local, dates::kSecondsPerDay);
  const std::int64_t second_of_day = local - days * dates::kSecondsPerDay;
  const std::int64_t weekday = ((days + kWeekdayOfDayZero) % 7 + 7) % 7;
  return {static_cast<int>(second_of_day / 3600), static_cast<int>(weekday)};
}

LocalClock local_clock_at(std::int64_t instant, std::int64_t utc_offset) {
  const TimeOfWeek time = time_of_week_at(instant, utc_offset);
  const std::int64_t days =
      floor_div(instant + utc_offset, dates::kSecondsPerDay);
  return {dates::civil_from_days(days).year, time.hour, time.weekday};
}

void Glance::take_in(const bbsfiles::UserRecord& user,
                     const GlanceFacts& facts) {
  const std::optional<dates::CalendarDate>& first_logon = facts.first_logon;
  if (!first_logon) {
    ++first_logon_unknown;
  } else if (first_logon->year < kFirstRealYear ||
             first_logon->year > run_year || first_logon->year > kLastYear) {
    ++first_logon_out_of_range;
  } else {
    ++first_logon_years[static_cast<std::size_t>(first_logon->year -
                                                 kFirstYear)];
  }
  if (first_logon && facts.days_since_first_logon >= 0.0) {
    count_within(new_users, facts.days_since_first_logon);
  }
  if (user.last_logon_time == 0) {
    ++never_called;
  } else {
    ++last_call[band_of(kLastCallBands, facts.days_since_last_logon)];
    count_within(callers, std::max(0.0, facts.days_since_last_logon));
    const TimeOfWeek time =
        time_of_week_at(user.last_logon_time, facts.last_call_utc_offset);
    ++last_call_hours[static_cast<std::size_t>(time.hour)];
    ++last_call_weekdays[static_cast<std::size_t>(time.weekday)];
  }
  ++speeds[band_of(kSpeedBands, user.modem_speed)];
}

std::vector<YearUsers> years_with_users(const Glance& glance) {
  const auto& years = glance.first_logon_years;
  const auto has_users = [](std::int64_t users) { return users > 0; };
  const auto first = std::find_if(years.begin(), years.end(), has_users);
  if (first == years.end()) {
    return {};
  }
  const auto last = std::find_if(years.rbegin(), years.rend(), has_users);
  std::vector<YearUsers> shown;
  for (auto year = first; year != last.base(); ++year) {
    shown.push_back(
        {kFirstYear + static_cast<int>(year - years.begin()), *year});
  }
  return shown;
}

}  // namespace stats
