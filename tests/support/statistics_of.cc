/*
 * Builds users from columns of values, then gathers their statistics by encoding each user to
 * record bytes and decoding them again, so the figures pass through the record format. The
 * first-logon date is converted from the decoded record's text, not from the builder's field.
 */
#include "support/statistics_of.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dates/first_logon.h"
#include "support/fake_time.h"

namespace testing_support {

stats::UserStatistics statistics_of(const std::vector<bbs_builder::User>& users,
                                    std::int64_t now,
                                    const dates::LocalTime& local_time) {
  stats::UserStatistics statistics{};
  for (const bbs_builder::User& user : users) {
    const bbsfiles::UserRecordBytes bytes = bbs_builder::user_record(user);
    const bbsfiles::UserRecord record =
        bbsfiles::decode_user_record(bytes.data());
    statistics.take_in(stats::user_values(
        record,
        dates::date_text_to_time(record.first_logon_date.view(), local_time),
        now));
  }
  return statistics;
}

stats::UserStatistics statistics_of(const std::vector<bbs_builder::User>& users,
                                    std::int64_t now) {
  // The temporary local time lives until the call returns, long enough for the reference.
  return statistics_of(users, now, FixedOffsetLocalTime(0));
}

std::vector<bbs_builder::User> users_of(
    const std::vector<std::string>& first_logon_dates,
    const std::vector<UserField>& fields) {
  std::vector<bbs_builder::User> users(first_logon_dates.size());
  for (std::size_t i = 0; i < users.size(); ++i) {
    users[i].first_logon_date = first_logon_dates[i];
  }
  for (const UserField& field : fields) {
    // EXPECT_EQ records the failure and carries on, so the loop stops at the shorter length: 3
    // users with 2 values leave the third unset.
    EXPECT_EQ(users.size(), field.values.size());
    for (std::size_t i = 0; i < std::min(users.size(), field.values.size());
         ++i) {
      field.set(users[i], field.values[i]);
    }
  }
  return users;
}

}  // namespace testing_support
