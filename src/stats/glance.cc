#include "stats/glance.h"

#include <algorithm>
#include <optional>

namespace stats {

void Glance::take_in(const bbsfiles::UserRecord& user,
                     const std::optional<dates::CalendarDate>& first_logon,
                     double days_since_last_logon) {
  if (first_logon && first_logon->year >= kFirstYear &&
      first_logon->year <= kLastYear) {
    ++first_logon_years[static_cast<std::size_t>(first_logon->year -
                                                 kFirstYear)];
  } else {
    ++first_logon_unknown;
  }
  if (user.last_logon_time == 0) {
    ++never_called;
  } else {
    ++last_call[band_of(kLastCallBands, days_since_last_logon)];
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
