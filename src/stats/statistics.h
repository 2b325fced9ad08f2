// Minimum, sum and maximum of the seventeen per-user quantities.
#pragma once

#include <cstdint>

#include "bbsfiles/user_record.h"
#include "platform/platform.h"

namespace stats {

struct Statistic {
  double min;  // smallest value taken in; +infinity before the first
  double sum;  // unused by the ratio, whose average comes from the kB sums
  double max;  // largest value taken in; -infinity before the first
};

struct UserStatistics {
  Statistic age;
  Statistic logons;
  Statistic days_since_first_logon;
  Statistic days_since_last_logon;
  Statistic time_online;  // seconds
  Statistic modem_speed;  // effective speeds: 0.8 x the speed from 9600 up
  Statistic uploads;
  Statistic downloads;
  Statistic upload_kb;
  Statistic download_kb;
  Statistic ratio;  // upload_kb / download_kb, 1.0 when nothing was downloaded
  Statistic email_sent;
  Statistic feedback_sent;
  Statistic msgs_posted;
  Statistic msgs_read;
  Statistic chains_run;
  Statistic gfiles_read;
};

UserStatistics reset_statistics();

// The connection speed the statistics use for a raw modem speed.
double effective_speed(std::uint16_t modem_speed);

// Takes in one admitted user. `now` is the run's current time; the clock
// gives the local-time rules for the first-logon date.
void add_user(UserStatistics& statistics, const bbsfiles::UserRecord& user,
              std::int64_t now, const platform::Clock& clock);

}  // namespace stats
