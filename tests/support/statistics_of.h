// The statistics of users built in a test, taken in as the scan takes them.
#pragma once

#include <cstdint>
#include <vector>

#include "bbs_builder.h"
#include "platform/platform.h"
#include "stats/statistics.h"

namespace testing_support {

// Each user's record is built and decoded as the program decodes it from the
// list; the first-logon dates go through `local_midnight` (UTC by default),
// and days are counted to `now`.
stats::UserStatistics statistics_of(
    const std::vector<bbs_builder::User>& users, std::int64_t now,
    const platform::LocalMidnight& local_midnight = {});

}  // namespace testing_support
