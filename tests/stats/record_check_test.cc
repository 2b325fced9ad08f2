// The check of one user record: each value at the edge of what can be right.
#include "stats/record_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "support/fake_time.h"

namespace stats {
namespace {

using bbs_builder::User;

// 2026-07-01 12:00:00 UTC.
constexpr std::int64_t kNow = 1782907200;
// 1995-06-01 00:00:00 UTC, after the usual user's first logon.
constexpr std::uint32_t kJune1995 = 801964800;

// A user whose every value may be right.
User usual_user() {
  User user;
  user.first_logon_date = "01/15/95";
  user.last_logon_time = kJune1995;
  user.time_online = 3600.0f;
  user.age = 30;
  user.modem_speed = 14400;
  return user;
}

std::vector<std::string> problems_of(const User& user) {
  const bbsfiles::UserRecordBytes bytes = bbs_builder::user_record(user);
  const bbsfiles::UserRecord record =
      bbsfiles::decode_user_record(bytes.data());
  const testing_support::FixedOffsetLocalTime utc;
  dates::FirstLogonTimes first_logons(utc);
  return record_problems(record, first_logons.of(record.first_logon_date),
                         kNow);
}

struct Case {
  const char* name;
  std::function<void(User&)> change;
  std::vector<std::string> problems;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    User user = usual_user();
    c.change(user);
    EXPECT_EQ(c.problems, problems_of(user));
  }
}

TEST(RecordProblems, NoneForAUsualUser) {
  EXPECT_EQ(std::vector<std::string>{}, problems_of(usual_user()));
}

TEST(RecordProblems, AFirstLogonMustBeARealDateFrom1978ToToday) {
  const auto first_logon = [](const char* text) {
    return [text](User& u) {
      u.first_logon_date = text;
      u.last_logon_time = static_cast<std::uint32_t>(kNow);
    };
  };
  expect_cases({
      {"last day of 1977",
       first_logon("12/31/77"),
       {"first logon 12/31/77 is before 1978"}},
      {"first day of 1978", first_logon("01/01/78"), {}},
      {"this year", first_logon("01/15/26"), {}},
      {"today", first_logon("07/01/26"), {}},
      {"tomorrow",
       first_logon("07/02/26"),
       {"first logon 07/02/26 is in the future"}},
      {"next year",
       first_logon("01/15/27"),
       {"first logon 01/15/27 is in the future"}},
      {"2068 by the two-digit window",
       first_logon("01/01/68"),
       {"first logon 01/01/68 is in the future"}},
      {"day 40", first_logon("01/40/95"), {"first logon 01/40/95 is no date"}},
      {"day 31 of a month of 30",
       first_logon("04/31/95"),
       {"first logon 04/31/95 is no date"}},
      {"day 0", first_logon("01/00/95"), {"first logon 01/00/95 is no date"}},
      {"29 February of a leap year", first_logon("02/29/96"), {}},
      {"29 February of another year",
       first_logon("02/29/95"),
       {"first logon 02/29/95 is no date"}},
      {"month 13",
       first_logon("13/01/95"),
       {"first logon 13/01/95 is no date"}},
      {"month 12", first_logon("12/01/95"), {}},
      {"month 0", first_logon("00/10/95"), {"first logon 00/10/95 is no date"}},
      {"letters", first_logon("ab/cd/ef"), {"first logon ab/cd/ef is no date"}},
      {"not eight characters",
       first_logon("1/1/95"),
       {"first logon 1/1/95 is no date"}},
      {"a control byte shown as ?",
       first_logon("13/1\x01/95"),
       {"first logon 13/1?/95 is no date"}},
      {"empty", first_logon(""), {"no first logon date"}},
  });
}

TEST(RecordProblems, ALastCallFallsFromTheFirstLogonToNow) {
  const auto last_call = [](std::int64_t at) {
    return
        [at](User& u) { u.last_logon_time = static_cast<std::uint32_t>(at); };
  };
  // 1995-01-15 00:00:00 UTC, the usual user's first logon.
  constexpr std::int64_t kFirstLogon = 790128000;
  expect_cases({
      {"now", last_call(kNow), {}},
      {"a minute from now",
       last_call(kNow + 60),
       {"last call 2026-07-01 12:01 UTC is in the future"}},
      {"at the first logon's midnight", last_call(kFirstLogon), {}},
      {"a minute before it",
       last_call(kFirstLogon - 60),
       {"last call 1995-01-14 23:59 UTC is before the first logon"}},
      {"never (0)",
       last_call(0),
       {"last call 1970-01-01 00:00 UTC is before the first logon"}},
      {"held to no first logon that is no date",
       [](User& u) {
         u.first_logon_date = "13/40/94";
         u.last_logon_time = 0;
       },
       {"first logon 13/40/94 is no date"}},
  });
}

TEST(RecordProblems, ATimeOnlineIsFiniteFromZeroToTheTimeSinceTheFirstLogon) {
  const auto online = [](float seconds) {
    return [seconds](User& u) { u.time_online = seconds; };
  };
  // From 1995-01-15 00:00 to 2026-07-01 12:00, in seconds.
  constexpr float kSinceFirstLogon = 992779200.0f;
  expect_cases({
      {"NaN",
       online(std::numeric_limits<float>::quiet_NaN()),
       {"time online nan is not a number"}},
      {"infinity",
       online(std::numeric_limits<float>::infinity()),
       {"time online inf is not finite"}},
      {"minus infinity",
       online(-std::numeric_limits<float>::infinity()),
       {"time online -inf is not finite"}},
      {"below 0", online(-0.5f), {"time online -0.5 s is below 0"}},
      {"0", online(0.0f), {}},
      {"all the time since", online(kSinceFirstLogon), {}},
      {"more than that",
       online(std::nextafter(kSinceFirstLogon, 2e9f)),
       {"time online 992779264 s is more than the 992779200 s since the "
        "first logon"}},
      {"not held to a first logon in the future",
       [](User& u) {
         u.first_logon_date = "01/15/27";
         u.last_logon_time = static_cast<std::uint32_t>(kNow);
       },
       {"first logon 01/15/27 is in the future"}},
  });
}

TEST(RecordProblems, AnAgeIsFrom1To120AndASpeedNot0) {
  const auto age = [](std::uint8_t years) {
    return [years](User& u) { u.age = years; };
  };
  expect_cases({
      {"age 0", age(0), {"age 0"}},
      {"age 1", age(1), {}},
      {"age 120", age(120), {}},
      {"age 121", age(121), {"age 121 over 120"}},
      {"age 255", age(255), {"age 255 over 120"}},
      {"speed 0", [](User& u) { u.modem_speed = 0; }, {"modem speed 0"}},
      {"speed 300", [](User& u) { u.modem_speed = 300; }, {}},
  });
}

TEST(RecordProblems, EachProblemOfARecordInTheOrderOfItsFields) {
  User user = usual_user();
  user.first_logon_date = "13/40/94";
  user.last_logon_time = static_cast<std::uint32_t>(kNow + 86400);
  user.time_online = -60.0f;
  user.age = 255;
  user.modem_speed = 0;
  EXPECT_EQ(
      (std::vector<std::string>{
          "first logon 13/40/94 is no date",
          "last call 2026-07-02 12:00 UTC is in the future",
          "time online -60 s is below 0", "age 255 over 120", "modem speed 0"}),
      problems_of(user));
}

}  // namespace
}  // namespace stats
