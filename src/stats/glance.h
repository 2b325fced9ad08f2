// The board at a glance: the users counted, in fixed buckets by the year of
// their first logon, by the time since their last call, by the local hour and
// weekday of that call and by their modem's speed, and the new users and
// callers of the last days. Each bucket is a count; no user is kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "bbsfiles/user_record.h"
#include "dates/civil_date.h"

namespace stats {

// The years a first-logon text can name: its two digits, 1969 to 2068.
inline constexpr int kFirstYear = 1969;
inline constexpr int kLastYear = 2068;
inline constexpr std::size_t kYearCount = kLastYear - kFirstYear + 1;
// A first logon before this year, or after the run's, is a clock that was
// set wrong: counted apart, never drawn as a year.
inline constexpr int kFirstRealYear = 1978;

// The windows of the new users and callers: within the last 1, 7 and 30
// days, a day count of at least 0 and below each.
inline constexpr std::array<int, 3> kRecentDays = {1, 7, 30};

// Monday first, as the report lists them: the JSON's name and the charts'.
struct Weekday {
  std::string_view name;
  std::string_view short_name;
};
inline constexpr std::array<Weekday, 7> kWeekdays = {{
    {"Monday", "Mon"},
    {"Tuesday", "Tue"},
    {"Wednesday", "Wed"},
    {"Thursday", "Thu"},
    {"Friday", "Fri"},
    {"Saturday", "Sat"},
    {"Sunday", "Sun"},
}};

// The hour (0-23) and weekday (an index in kWeekdays) a local clock shows at
// an instant.
struct TimeOfWeek {
  int hour;
  int weekday;
};
// `instant` in seconds from 1970-01-01 00:00:00 UTC, on a clock `utc_offset`
// seconds east of UTC. Cheaper than local_clock_at, which finds the year
// too: the glance asks it of every user's last call.
TimeOfWeek time_of_week_at(std::int64_t instant, std::int64_t utc_offset);

// What a local clock shows at an instant: its year, hour and weekday.
struct LocalClock {
  std::int64_t year;
  int hour;
  int weekday;
};
// As time_of_week_at, with the year.
LocalClock local_clock_at(std::int64_t instant, std::int64_t utc_offset);

// One bucket of a fixed set: what the report calls it, and up to where it
// reaches (days since the last call, or bits/s).
struct Band {
  std::string_view label;
  double below;  // the values it takes are below this
};

// Since the last call: within the first day, in the 2nd to 7th, 8th to 30th,
// 31st to 365th day, longer ago; "never" for a user with no call recorded.
// A call after now, which a board whose clock ran ahead records, is today's.
inline constexpr std::array<Band, 5> kLastCallBands = {{
    {"today", 1.0},
    {"2-7 days", 7.0},
    {"8-30 days", 30.0},
    {"31-365 days", 365.0},
    {"longer", std::numeric_limits<double>::infinity()},
}};
inline constexpr std::string_view kNeverCalled = "never";

// The modem speed as the user list holds it, in bits/s.
inline constexpr std::array<Band, 6> kSpeedBands = {{
    {"to 2400", 2401.0},
    {"9600", 9601.0},
    {"14400", 14401.0},
    {"28800", 28801.0},
    {"33600", 33601.0},
    {"faster", std::numeric_limits<double>::infinity()},
}};

// What the scan knows of a user beside its record, as the report counts it:
// the date its first-logon text names, if any, its values of
// Quantity::kDaysSinceFirstLogon and kDaysSinceLastLogon, and the local
// clock's offset from UTC at its last call.
struct GlanceFacts {
  std::optional<dates::CalendarDate> first_logon;
  double days_since_first_logon;
  double days_since_last_logon;
  std::int64_t last_call_utc_offset;
};

struct Glance {
  Glance() = default;
  // For a run in local year `year`: first logons after it are out of range.
  explicit Glance(std::int64_t year) : run_year(year) {}

  std::int64_t run_year = kLastYear;
  // Users by the year of their first logon, from kFirstYear on; only the
  // years from kFirstRealYear to run_year hold any.
  std::array<std::int64_t, kYearCount> first_logon_years{};
  // Users whose first-logon text names no date.
  std::int64_t first_logon_unknown = 0;
  // Users whose first logon names a year before kFirstRealYear or after
  // run_year.
  std::int64_t first_logon_out_of_range = 0;
  // Users whose first logon was within each of kRecentDays, and users whose
  // last call was (a call after the run's time counts as within 1 day, as
  // kLastCallBands counts it; a first logon after it in none).
  std::array<std::int64_t, kRecentDays.size()> new_users{};
  std::array<std::int64_t, kRecentDays.size()> callers{};
  // Users who called, by the local hour and weekday of their last call.
  std::array<std::int64_t, 24> last_call_hours{};
  std::array<std::int64_t, kWeekdays.size()> last_call_weekdays{};
  // By kLastCallBands, then the users that never called.
  std::array<std::int64_t, kLastCallBands.size()> last_call{};
  std::int64_t never_called = 0;
  // By kSpeedBands.
  std::array<std::int64_t, kSpeedBands.size()> speeds{};

  // Counts one user in.
  void take_in(const bbsfiles::UserRecord& user, const GlanceFacts& facts);
};

struct YearUsers {
  int year;
  std::int64_t users;
};

// The years from the first in which a user first logged on to the last,
// each year between too; none when no user's text names a year.
std::vector<YearUsers> years_with_users(const Glance& glance);

// The index of the band of `bands` that `value` falls in.
template <std::size_t N>
std::size_t band_of(const std::array<Band, N>& bands, double value) {
  std::size_t i = 0;
  while (i + 1 < N && !(value < bands[i].below)) {
    ++i;
  }
  return i;
}

}  // namespace stats
