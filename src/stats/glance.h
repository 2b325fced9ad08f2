// The board at a glance: the users counted, in fixed buckets by the year of
// their first logon, by the time since their last call and by their modem's
// speed. Each bucket is a count; no user is kept.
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

struct Glance {
  // Users by the year of their first logon, from kFirstYear on.
  std::array<std::int64_t, kYearCount> first_logon_years{};
  // Users whose first-logon text names no date.
  std::int64_t first_logon_unknown = 0;
  // By kLastCallBands, then the users that never called.
  std::array<std::int64_t, kLastCallBands.size()> last_call{};
  std::int64_t never_called = 0;
  // By kSpeedBands.
  std::array<std::int64_t, kSpeedBands.size()> speeds{};

  // Counts one user in: the date its first-logon text names, if any, and
  // its value of Quantity::kDaysSinceLastLogon, as the report counts it.
  void take_in(const bbsfiles::UserRecord& user,
               const std::optional<dates::CalendarDate>& first_logon,
               double days_since_last_logon);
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
