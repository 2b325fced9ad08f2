// The statistics of users built in a test, taken in as the scan takes them,
// and users built from a table of their fields.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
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

// One numeric field of every user in a fixture: `set` puts a value into a
// user (see set_field), `values` holds one for each user, in order.
struct UserField {
  void (*set)(bbs_builder::User& user, double value);
  std::vector<double> values;
};

// Sets `member` of a user to `value`, converted to the member's type.
template <auto member>
void set_field(bbs_builder::User& user, double value) {
  using Field = std::remove_reference_t<decltype(user.*member)>;
  user.*member = static_cast<Field>(value);
}

// One user for each first-logon date, with the fields of `fields`; a field
// whose values are not one for each user fails the test.
std::vector<bbs_builder::User> users_of(
    const std::vector<std::string>& first_logon_dates,
    const std::vector<UserField>& fields);

}  // namespace testing_support
