// The statistics of users built in a test, taken in as the scan takes them.
#pragma once

#include <cstdint>
#include <vector>

#include "bbs_builder.h"
#include "dates/local_time.h"
#include "stats/statistics.h"

namespace testing_support {

// Each user's record is built and decoded as the program decodes it from the
// list; the first-logon dates go through `local_time`, and days are counted
// to `now`.
stats::UserStatistics statistics_of(const std::vector<bbs_builder::User>& users,
                                    std::int64_t now,
                                    const dates::LocalTime& local_time);

// As above, in UTC.
stats::UserStatistics statistics_of(const std::vector<bbs_builder::User>& users,
                                    std::int64_t now);

}  // namespace testing_support
