// The seventeen per-user quantities: what each user adds to the minimum, sum
// and maximum, including effective modem speeds, ratios, signed day counts
// and non-finite time online.
#include "stats/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "support/fake_time.h"
#include "support/statistics_of.h"

namespace {

using bbs_builder::User;
using stats::Quantity;
using stats::Statistic;
using stats::UserStatistics;
using testing_support::FixedOffsetLocalTime;
using testing_support::set_field;
using testing_support::statistics_of;
using testing_support::users_of;

// 2026-01-01 00:00:00 UTC.
constexpr std::int64_t kNewYear2026 = 1767225600;
constexpr std::int64_t kDay = 86400;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Compares exactly, so the expected figures must be ones a double can hold, like the whole
// numbers, halves and quarters used here. Equality takes 0.0 and -0.0 for the same, so the sign of
// a zero needs a check of its own. Infinities equal themselves, which the check of the empty
// statistics relies on.
void expect_statistic(const Statistic& actual, double min, double sum,
                      double max) {
  EXPECT_EQ(min, actual.min);
  EXPECT_EQ(sum, actual.sum);
  EXPECT_EQ(max, actual.max);
}

// The figures of one user's value: it is the minimum, sum and maximum.
void expect_one_value(const Statistic& actual, double value) {
  // Allows a few units in the last place, since day counts such as 7670 - 5/24 have no exact
  // double and can differ by how they were rounded.
  EXPECT_DOUBLE_EQ(value, actual.min);
  EXPECT_DOUBLE_EQ(value, actual.sum);
  EXPECT_DOUBLE_EQ(value, actual.max);
}

TEST(ResetStatistics, StartsEveryQuantityEmpty) {
  const UserStatistics statistics{};
  // Going through the table of quantities covers a row added later without a change here.
  for (const stats::QuantityRow& q : stats::kQuantities) {
    SCOPED_TRACE(q.name);
    // An infinite minimum and a minus infinite maximum lose to any finite value, so the first user
    // sets both.
    expect_statistic(statistics[q.quantity], kInfinity, 0.0, -kInfinity);
  }
}

TEST(AddUser, TakesEveryQuantityOfEveryUserIn) {
  // Noon puts a half day into the day counts: the first logons, at midnight, give 7670.5, 1.5 and
  // 3834.5 days, the last calls 1, 0 and -0.5.
  const std::int64_t now = kNewYear2026 + kDay / 2;  // noon
  const double noon = static_cast<double>(now);
  const double day = kDay;
  // Users a, b and c: a field to a row, one value for each.
  const std::vector<User> users = users_of(
      // 7670 days before 2026-01-01, the day before it, 3834 days before it
      {"01/01/05", "12/31/25", "07/04/15"},
      {
          {set_field<&User::age>, {20, 45, 0}},
          {set_field<&User::logons>, {10, 300, 65535}},
          {set_field<&User::last_logon_time>,
           {noon - day, noon, noon + day / 2}},
          {set_field<&User::time_online>,
           {3600, 200000, std::numeric_limits<double>::quiet_NaN()}},
          {set_field<&User::modem_speed>, {2400, 14400, 9600}},
          {set_field<&User::uploads>, {1, 50, 0}},
          {set_field<&User::downloads>, {2, 10, 65535}},
          {set_field<&User::upload_kb>, {100, 3000, 0x80000000u}},
          {set_field<&User::download_kb>, {400, 1000, 0}},
          {set_field<&User::email_sent>, {3, 0, 65535}},
          {set_field<&User::feedback_sent>, {0, 5, 1}},
          {set_field<&User::msgs_posted>, {7, 0, 65535}},
          {set_field<&User::msgs_read>, {100000, 5, 0xFFFFFFFFu}},
          {set_field<&User::chains_run>, {1, 0, 2}},
          {set_field<&User::gfiles_read>, {0, 9, 3}},
      });

  // The smallest and largest values fall to different users from row to row, so a result taken
  // from just the first or the last user would show.
  const UserStatistics s = statistics_of(users, now);
  struct Expected {
    const char* name;
    Statistic actual;
    double min;
    double sum;
    double max;
  };
  // Some rows are more than the field's own values. Speeds 14400 and 9600 count as 11520 and 7680,
  // so the sum is 2400 + 11520 + 7680 = 21600. User c's NaN time online counts as 0. The ratios
  // are 100/400 = 0.25, 3000/1000 = 3 and, for c with a download_kb of 0, 1. The sum of msgs_read,
  // 4295067300, no longer fits 32 bits.
  const Expected expected[] = {
      {"age", s[Quantity::kAge], 0, 65, 45},
      {"logons", s[Quantity::kLogons], 10, 65845, 65535},
      {"days_since_first_logon", s[Quantity::kDaysSinceFirstLogon], 1.5,
       11506.5, 7670.5},
      {"days_since_last_logon", s[Quantity::kDaysSinceLastLogon], -0.5, 0.5,
       1.0},
      {"time_online", s[Quantity::kTimeOnline], 0, 203600, 200000},
      {"modem_speed", s[Quantity::kModemSpeed], 2400, 21600, 11520},
      {"uploads", s[Quantity::kUploads], 0, 51, 50},
      {"downloads", s[Quantity::kDownloads], 2, 65547, 65535},
      {"upload_kb", s[Quantity::kUploadKb], 100, 2147486748.0, 2147483648.0},
      {"download_kb", s[Quantity::kDownloadKb], 0, 1400, 1000},
      {"ratio", s[Quantity::kRatio], 0.25, 0, 3.0},  // the ratio has no sum
      {"email_sent", s[Quantity::kEmailSent], 0, 65538, 65535},
      {"feedback_sent", s[Quantity::kFeedbackSent], 0, 6, 5},
      {"msgs_posted", s[Quantity::kMsgsPosted], 0, 65542, 65535},
      {"msgs_read", s[Quantity::kMsgsRead], 5, 4295067300.0, 4294967295.0},
      {"chains_run", s[Quantity::kChainsRun], 0, 3, 2},
      {"gfiles_read", s[Quantity::kGfilesRead], 0, 12, 9},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    expect_statistic(e.actual, e.min, e.sum, e.max);
  }
}

// A value equal to the minimum or maximum takes its place. Only the sign of
// a zero tells: time online read from a damaged record can be -0.0.
TEST(AddUser, AnEqualValueReplacesTheMinimumAndMaximum) {
  struct Case {
    float first;
    float second;
  };
  // Both orders are needed: code that lost the sign of a zero would pass the second case, but not
  // the first.
  const Case cases[] = {{0.0f, -0.0f}, {-0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::signbit(c.second) ? "-0.0 last" : "0.0 last");
    User first;
    first.time_online = c.first;
    User second;
    second.time_online = c.second;
    const Statistic time =
        statistics_of({first, second}, kNewYear2026)[Quantity::kTimeOnline];
    // Both ends must carry the second user's sign. The two zeros compare equal, so a strict
    // less-than or greater-than would leave the first user's zero in place.
    EXPECT_EQ(std::signbit(c.second), std::signbit(time.min));
    EXPECT_EQ(std::signbit(c.second), std::signbit(time.max));
  }
}

TEST(AddUser, CountsModemSpeedsFrom9600AtFourFifths) {
  struct Case {
    std::uint16_t speed;
    double effective;
  };
  // The cut starts at 9600 itself: 9599 stays as it is, while 9600 counts as 9600 * 4 / 5 = 7680,
  // less than the slower modem. 65535 is the largest speed the field holds.
  const Case cases[] = {{0, 0},         {2400, 2400},   {9599, 9599},
                        {9600, 7680},   {14400, 11520}, {28800, 23040},
                        {38400, 30720}, {57600, 46080}, {65535, 52428}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    // The formula is checked alone first and then through the statistics, so a failure tells
    // whether the formula or its use is wrong.
    EXPECT_DOUBLE_EQ(c.effective, stats::effective_speed(c.speed));
    User user;
    user.modem_speed = c.speed;
    const Statistic speed =
        statistics_of({user}, kNewYear2026)[Quantity::kModemSpeed];
    expect_one_value(speed, c.effective);
  }
}

TEST(AddUser, RatioIsUploadOverDownloadOrOneWithoutDownloads) {
  struct Case {
    std::uint32_t upload_kb;
    std::uint32_t download_kb;
    double ratio;
  };
  // Without downloads the ratio is 1 however much was uploaded, so nothing is divided by zero; 0
  // over 5 is a real 0. The values from 0x80000000 up must be taken as unsigned, or the ratio
  // would come out negative.
  const Case cases[] = {{0, 0, 1.0},
                        {500, 0, 1.0},
                        {0, 5, 0.0},
                        {100, 400, 0.25},
                        {3, 2, 1.5},
                        {0xFFFFFFFFu, 1, 4294967295.0},
                        {1, 0x80000000u, 1.0 / 2147483648.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.upload_kb) + "/" +
                 std::to_string(c.download_kb));
    User user;
    user.upload_kb = c.upload_kb;
    user.download_kb = c.download_kb;
    // The sum stays 0.0 because single ratios are not added up. The exact comparison works since
    // each ratio in the table is one a double holds, down to 1 / 2147483648.
    expect_statistic(statistics_of({user}, kNewYear2026)[Quantity::kRatio],
                     c.ratio, 0.0, c.ratio);
  }
}

TEST(AddUser, CountsNonFiniteTimeOnlineAsZero) {
  const float cases[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
  for (const float seconds : cases) {
    SCOPED_TRACE(seconds);
    User online;
    online.time_online = 7200.0f;
    User damaged;
    damaged.time_online = seconds;
    // The damaged user still counts: the 0 becomes the minimum, where leaving the user out would
    // give 7200. A NaN or an infinity let through would spoil the sum for everybody else.
    expect_statistic(
        statistics_of({online, damaged}, kNewYear2026)[Quantity::kTimeOnline],
        0.0, 7200.0, 7200.0);
  }
}

TEST(AddUser, DaysSinceLastLogonAreASignedDifferenceWithFractions) {
  struct Case {
    std::int64_t now;
    std::uint32_t last_logon_time;
    double days;
  };
  // The first case is 3 * 86400 + 21600 = 280800 seconds, or 3.25 days. Time 0 is not special here
  // and counts from 1970, giving 20454 days. The last case is 4294967296 seconds, exactly 2 to the
  // 32nd, which 32-bit arithmetic would turn into 0 days.
  const Case cases[] = {
      {kNewYear2026, 1767225600 - 3 * 86400 - 21600, 3.25},
      {kNewYear2026, 1767225600, 0.0},
      {kNewYear2026, 1767225600 + 43200, -0.5},  // a clock set wrong
      {kNewYear2026, 0, 20454.0},
      // A time past 2038 stays positive: after now, so negative days.
      {kNewYear2026, 0xFFFFFFFFu, -2527741695.0 / 86400},
      {kNewYear2026, 0x80000000u, -380258048.0 / 86400},
      // A now past 2106 is no reason to wrap.
      {4294967396, 100, 49710.0 + 23296.0 / 86400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_logon_time);
    User user;
    user.last_logon_time = c.last_logon_time;
    const Statistic days =
        statistics_of({user}, c.now)[Quantity::kDaysSinceLastLogon];
    expect_one_value(days, c.days);
  }
}

TEST(AddUser, DaysSinceFirstLogonCountFromLocalMidnight) {
  struct Case {
    std::string date;
    std::int64_t utc_offset;  // of the clock's local time
    std::int64_t now;
    double days;
  };
  // A negative offset puts local midnight later in UTC: at -18000 it comes 5 hours after UTC
  // midnight, so 5/24 of a day less has passed. The texts that are no date must not have the
  // offset applied: at 3600 that would give 20454 + 1/24 days instead of 20454.
  const Case cases[] = {
      {"01/01/05", 0, kNewYear2026, 7670.0},  // no 32-bit wrap
      {"01/01/05", 0, kNewYear2026 + 43200, 7670.5},
      // New York: midnight there is 05:00 UTC.
      {"01/01/05", -18000, kNewYear2026, 7670.0 - 5.0 / 24},
      {"12/31/99", 0, 946684800, 1.0},
      {"12/31/25", 0, kNewYear2026 - 21600, 0.75},
      // Not an eight-character date: counted from 1970-01-01 00:00 UTC.
      {"", 3600, kNewYear2026, 20454.0},
      {"1/5/95", 3600, kNewYear2026, 20454.0},
      {"01/15/1995", 3600, kNewYear2026, 20454.0},
      {"01/15/95X", 3600, kNewYear2026, 20454.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date + " offset " + std::to_string(c.utc_offset));
    User user;
    user.first_logon_date = c.date;
    const Statistic days = statistics_of(
        {user}, c.now,
        FixedOffsetLocalTime(c.utc_offset))[Quantity::kDaysSinceFirstLogon];
    expect_one_value(days, c.days);
  }
}

// The seconds are divided by 24 and then by 3600: one division by 86400
// rounds the last bit of each of these the other way, which the JSON report
// shows.
TEST(AddUser, DayCountsDivideTheSecondsBy24AndThenBy3600) {
  struct Case {
    std::string first_logon_date;
    std::int64_t now;
    std::int64_t seconds_since_last_logon;
    double days_since_first_logon;
    double days_since_last_logon;
  };
  const Case cases[] = {
      {"12/31/25", kNewYear2026 + 2, 7, 1.0000231481481483,
       8.101851851851853e-05},
      {"01/01/05", kNewYear2026 + 7, 259198, 7670.000081018519,
       2.9999768518518515},
      {"01/01/05", kNewYear2026 + 43207, 13, 7670.500081018519,
       0.00015046296296296295},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_logon_date + " at " + std::to_string(c.now));
    User user;
    user.first_logon_date = c.first_logon_date;
    user.last_logon_time =
        static_cast<std::uint32_t>(c.now - c.seconds_since_last_logon);
    const UserStatistics s = statistics_of({user}, c.now);
    const Statistic first = s[Quantity::kDaysSinceFirstLogon];
    const Statistic last = s[Quantity::kDaysSinceLastLogon];
    // Printed to the last bit: the two divisions part there alone.
    for (const double got : {first.min, first.sum, first.max}) {
      EXPECT_EQ(c.days_since_first_logon, got)
          << std::setprecision(17) << c.days_since_first_logon << " vs " << got;
    }
    for (const double got : {last.min, last.sum, last.max}) {
      EXPECT_EQ(c.days_since_last_logon, got)
          << std::setprecision(17) << c.days_since_last_logon << " vs " << got;
    }
  }
}

TEST(AddUser, ExtremesAreTheTrueMinimumAndMaximum) {
  // The same large values for everybody: the minimum is that value, not
  // some starting bound.
  User user;
  user.time_online = 200000.0f;
  user.upload_kb = 0xFFFFFFFFu;
  user.msgs_read = 0x80000000u;
  // Time 0 gives the largest day count possible for this now: 1767225600 / 86400 = 20454.
  user.last_logon_time = 0;
  // Three equal users leave the minimum and maximum alone and triple the sum: 3 * 4294967295 =
  // 12884901885 is past 32 bits but still exact in a double.
  const UserStatistics s = statistics_of({user, user, user}, kNewYear2026);
  expect_statistic(s[Quantity::kTimeOnline], 200000, 600000, 200000);
  expect_statistic(s[Quantity::kUploadKb], 4294967295.0, 3 * 4294967295.0,
                   4294967295.0);
  expect_statistic(s[Quantity::kMsgsRead], 2147483648.0, 3 * 2147483648.0,
                   2147483648.0);
  expect_statistic(s[Quantity::kDaysSinceLastLogon], 20454, 3 * 20454, 20454);
}

}  // namespace
