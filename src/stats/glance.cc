#include "stats/glance.h"

#include <algorithm>
#include <optional>

#include "dates/date_text.h"
#include "stats/quantities.h"

namespace stats {

void Glance::take_in(const bbsfiles::UserRecord& user, std::int64_t now) {
  const std::optional<dates::CalendarDate> date =
      dates::parse_date_text(user.first_logon_date.view());
  if (date && date->year >= kFirstYear && date->year <= kLastYear) {
    ++first_logon_years[static_cast<std::size_t>(date->year - kFirstYear)];
  } else {
    ++first_logon_unknown;
  }
  if (user.last_logon_time == 0) {
    ++never_called;
  } else {
    const double days =
        row_of(Quantity::kDaysSinceLastLogon).value({user, 0, now});
    ++last_call[band_of(kLastCallBands, days)];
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
