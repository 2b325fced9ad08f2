// Proleptic Gregorian calendar arithmetic on day numbers (days since
// 1970-01-01), after Howard Hinnant's public-domain date algorithms, and the
// day counts between two instants.
#pragma once

#include <cstdint>

namespace dates {

inline constexpr std::int64_t kSecondsPerDay = 86400;

// A date's fields as a first-logon text names them: the month and day may lie
// outside their ranges, and are then carried over as mktime() carries them
// (see days_from_fields).
struct CalendarDate {
  int year;   // full year, e.g. 1999
  int month;  // 1 to 12 in a real date
  int day;
};

struct CivilDate {
  std::int64_t year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};

// Day number of a date; `month` must be 1 to 12, `day` may run past the
// month's end or below 1 (it simply counts on from the month's first day).
constexpr std::int64_t days_from_civil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year =
      (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

constexpr CivilDate civil_from_days(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 +
                                    day_of_era / 36524 - day_of_era / 146096) /
                                   365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Day number of a date whose month and day may lie outside their ranges,
// carried over as mktime() carries them: month 13 is January of the next
// year, month 0 December of the year before, day 0 the last day of the month
// before.
constexpr std::int64_t days_from_fields(std::int64_t year, std::int64_t month,
                                        std::int64_t day) {
  if (month >= 1 && month <= 12) {
    return days_from_civil(year, static_cast<int>(month), 1) + day - 1;
  }
  std::int64_t month_index = month - 1;
  year += month_index / 12;
  month_index %= 12;
  if (month_index < 0) {
    month_index += 12;
    --year;
  }
  return days_from_civil(year, static_cast<int>(month_index + 1), 1) + day - 1;
}

// Seconds from 1970-01-01 00:00:00 to a date and time of day, reading them
// as UTC: a local clock's fields so read, minus the instant they show, give
// the clock's offset from UTC.
constexpr std::int64_t seconds_from_civil(std::int64_t year, int month, int day,
                                          int hour, int minute, int second) {
  return days_from_civil(year, month, day) * kSecondsPerDay +
         std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
}

// The days from `earlier` to `later` (seconds from 1970-01-01 00:00:00 UTC),
// with their fraction; negative when `later` is the earlier instant.
inline double days_between(std::int64_t earlier, std::int64_t later) {
  // Divided by the hours and then by the seconds in an hour, as the day
  // counts have always been worked out: a single division by the seconds of
  // a day can round the last bit otherwise.
  return static_cast<double>(later - earlier) / 24.0 / 3600.0;
}

static_assert(days_from_civil(1970, 1, 1) == 0);
static_assert(days_from_fields(1970, 13, 1) == 365);
static_assert(days_from_fields(1970, 0, 1) == -31);
static_assert(days_from_fields(1970, 1, 0) == -1);
static_assert(days_from_civil(2000, 3, 1) == 11017);
static_assert(civil_from_days(11017).month == 3);

}  // namespace dates
