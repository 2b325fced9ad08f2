#include "support/statistics_of.h"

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
    stats::add_user(
        statistics, record,
        dates::date_text_to_time(record.first_logon_date.view(), local_time),
        now);
  }
  return statistics;
}

stats::UserStatistics statistics_of(const std::vector<bbs_builder::User>& users,
                                    std::int64_t now) {
  return statistics_of(users, now, FixedOffsetLocalTime(0));
}

}  // namespace testing_support
