#include "support/statistics_of.h"

#include "main/scan.h"
#include "support/fake_platform.h"

namespace testing_support {

stats::UserStatistics statistics_of(
    const std::vector<bbs_builder::User>& users, std::int64_t now,
    const platform::LocalMidnight& local_midnight) {
  const platform::LocalMidnight midnight =
      local_midnight ? local_midnight : fixed_offset_midnight(0);
  stats::UserStatistics statistics{};
  for (const bbs_builder::User& user : users) {
    const bbsfiles::UserRecordBytes bytes = bbs_builder::user_record(user);
    const bbsfiles::UserRecord record =
        bbsfiles::decode_user_record(bytes.data());
    stats::add_user(
        statistics, record,
        vavuveve::date_text_to_time(record.first_logon_date.view(), midnight),
        now);
  }
  return statistics;
}

}  // namespace testing_support
