// The report and the console of complete runs of the binary.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "dates/civil_date.h"
#include "e2e/e2e_support.h"
#include "support/report_notation.h"

namespace e2e {
namespace {

using bbs_builder::User;
using testing_support::report_bytes;
using testing_support::report_notation;

// One user's fields, as a row of the table in the test below.
struct Row {
  std::uint8_t age;
  std::uint16_t logons;
  int days_since_first;
  int days_since_last;
  float hours_online;
  std::uint16_t speed;
  std::uint16_t feedback, posted;
  std::uint32_t read;
  std::uint16_t chains, gfiles, uploads, downloads;
  std::uint32_t upload_kb, download_kb;
};

User make_user(const Today& today, const Row& row) {
  User user;
  user.age = row.age;
  user.logons = row.logons;
  user.first_logon_date = today.date_before(row.days_since_first);
  user.last_logon_time = today.logon_before(row.days_since_last);
  user.time_online = row.hours_online * 3600.0f;
  user.modem_speed = row.speed;
  user.feedback_sent = row.feedback;
  user.msgs_posted = row.posted;
  user.msgs_read = row.read;
  user.chains_run = row.chains;
  user.gfiles_read = row.gfiles;
  user.uploads = row.uploads;
  user.downloads = row.downloads;
  user.upload_kb = row.upload_kb;
  user.download_kb = row.download_kb;
  return user;
}

void expect_report(const std::string& expected_notation,
                   const std::string& actual) {
  EXPECT_EQ(expected_notation, report_notation(actual));
  EXPECT_EQ(report_bytes(expected_notation), actual);
}

TEST(Report, FullReportOfAdmittedUsersWorkedOutByHand) {
  const Today today;
  // Four users count; the first two slots and three others do not.
  const Row rows[] = {
      // age logons first last hours speed  feedback posted read
      //   chains gfiles uploads downloads upload_kb download_kb
      {20, 10, 100, 1, 2, 2400, 1, 3, 200000, 0, 5, 1, 2, 1024, 2048},
      {21, 20, 200, 3, 30, 9600, 2, 4, 300000, 1, 6, 3, 4, 3072, 0},
      {23, 33, 300, 5, 100, 28800, 3, 5, 400000, 2, 7, 5, 6, 5120, 10240},
      {26, 41, 400, 7, 40, 14400, 4, 8, 500000, 3, 8, 7, 8, 0, 1024},
  };
  const User a = make_user(today, rows[0]);
  const User b = make_user(today, rows[1]);
  const User c = make_user(today, rows[2]);
  const User d = make_user(today, rows[3]);
  const User outlier = make_user(today, {99, 9999, 9000, 900, 9000, 2400, 99,
                                         99, 99, 99, 99, 99, 99, 99, 99});
  User deleted = outlier;
  deleted.status_flags = 1;
  User fast1 = outlier;
  fast1.modem_speed = 38400;
  User fast2 = outlier;
  fast2.modem_speed = 57600;

  TempDir dir;
  dir.write("Config.dat",
            bbs_builder::config_record("DATA\\", "Joe's Place: 100% ANSI!"));
  dir.write("DATA/USER.LST",
            bbs_builder::user_list(
                {outlier, outlier, a, b, deleted, c, fast1, d, fast2}));
  RunOptions options;
  options.tz = today.tz;
  const RunResult result = run_app(dir.path(), {"STATS.ANS"}, options);

  EXPECT_EQ(0, result.exit_status);
  EXPECT_EQ(console_text(kBanner + progress_lines(0, 8, 8)), result.console);
  // Ages 20, 21, 23, 26 average 22.5, shown as 22 (ties go to the even
  // digit), as are feedback 2.5, chains 1.5 and gfiles 6.5. Effective speeds
  // 2400, 7680, 23040, 11520. Ratios 0.5, 1 (nothing downloaded), 0.5, 0;
  // the average ratio is 9216 / 13312 kB.
  const std::string expected =
      "^3System user statistics for ^6≡^4 Joe's Place: 100% ANSI! ^6≡^0\n"
      "\n"
      "  ^3Number of Users: ^54^0\n"
      "  ^3User Statistics:^0(^2min^0/^5ave^0/^7max^0)\n"
      "    ^1Age: ^220^0/^522^0/^726^0\n"
      "    ^1Logons: ^210^0/^526^0/^741^0 in ^2100^0/^5250^0/^7400 ^0days\n"
      "    ^1Last Online: ^21^0/^54^0/^77 ^0days ago\n"
      "    ^1Time Online: ^22^0/^543^0/^7100^0 hours\n"
      "    ^1Modem Speed: ^22400^0/^511160^0/^723040^0\n"
      "\n"
      "    ^1Email sent:  ^20^0/^5 0^0/^7  0^0   ^1Feedback sent: "
      "^21^0/^52^0/^74^0\n"
      "    ^1Msgs Posted: ^23^0/^5 5^0/^7  8^0   ^1Msgs Read:     "
      "^2200000^0/^5350000^0/^7500000^0\n"
      "    ^1Chains Run:  ^20^0/^5 2^0/^7  3^0   ^1Gfiles Read:   "
      "^25^0/^56^0/^78^0\n"
      "\n"
      "    ^1Uploads:   ^2   1^0/^5   4^0/^7   7^0 files ^20^0/^5  2^0/^7   "
      "5^0 megabytes\n"
      "    ^1Downloads: ^2   2^0/^5   5^0/^7   8^0 files ^20^0/^5  3^0/^7  "
      "10^0 megabytes\n"
      "    ^1Ratio:     ^20.00^0/^50.69^0/^71.00^0\n";
  expect_report(expected, dir.read("STATS.ANS"));
  // --charts without the board's own form among those it names leaves the
  // bulletin as it is, with the history too.
  for (const std::vector<std::string>& charts :
       {std::vector<std::string>{"--charts"},
        {"--charts=ansi,ans,text"},
        {"--charts=ans", "--history=HIST.JSN"}}) {
    SCOPED_TRACE(charts[0]);
    std::vector<std::string> arguments = charts;
    arguments.insert(arguments.begin(), "-q");
    arguments.push_back("CHARTS.ANS");
    ASSERT_EQ(0, run_app(dir.path(), arguments, options).exit_status);
    expect_report(expected, dir.read("CHARTS.ANS"));
  }
}

TEST(Report, FirstLogonsIn1969CountLikeAnyOther) {
  // Windows' C runtime has no local time before 1970; the count must not
  // notice.
  const Today today;
  std::vector<User> users(2);
  for (const char* date : {"07/15/69", "12/31/69", "01/01/70"}) {
    User user;
    user.first_logon_date = date;
    users.push_back(user);
  }
  TempDir dir;
  dir.write("Config.dat", bbs_builder::config_record("", "Old BBS"));
  dir.write("USER.LST", bbs_builder::user_list(users));
  RunOptions options;
  options.tz = today.tz;
  ASSERT_EQ(0, run_app(dir.path(), {"STATS.ANS"}, options).exit_status);

  // Each count is a whole number of days and a quarter; the average is that
  // of -170, -1 and 0, the three dates' day numbers.
  const std::int64_t july =
      today.local_day - dates::days_from_civil(1969, 7, 15);
  const std::int64_t average = today.local_day + 57;
  const std::int64_t new_year = today.local_day;
  const std::string report = report_notation(dir.read("STATS.ANS"));
  const std::size_t start = report.find("    ^1Logons: ");
  ASSERT_NE(std::string::npos, start) << report;
  EXPECT_EQ("    ^1Logons: ^21^0/^51^0/^71^0 in ^2" + std::to_string(new_year) +
                "^0/^5" + std::to_string(average) + "^0/^7" +
                std::to_string(july) + " ^0days\n",
            report.substr(start, report.find('\n', start) + 1 - start));
}

// The text of the JSON report's value after `key` ("key": VALUE), up to the
// next comma or line end.
std::string json_value(const std::string& json, const std::string& key) {
  const std::string start = "\"" + key + "\": ";
  const std::size_t from = json.find(start);
  if (from == std::string::npos) {
    return {};
  }
  const std::size_t value = from + start.size();
  return json.substr(value, json.find_first_of(",\n", value) - value);
}

TEST(Report, AZoneTheWindowsRuntimeCannotReadGivesWayToTheSystemZone) {
  // Twelve hours east, no daylight saving. The C library reads it; Windows'
  // C runtime does not (its zone names have three letters) and would count in
  // UTC. The Windows program says so and follows the system's zone, which
  // Wine takes from the same TZ.
  constexpr std::int64_t kEastSeconds = 12 * 3600;
  const std::int64_t now = std::time(nullptr);
  const std::int64_t first_day = (now + kEastSeconds) / 86400 - 10;
  const dates::CivilDate first = dates::civil_from_days(first_day);
  char date[16];
  std::snprintf(date, sizeof date, "%02d/%02d/%02d", first.month, first.day,
                static_cast<int>(first.year % 100));
  std::vector<User> users(3);
  users[2].first_logon_date = date;
  TempDir dir;
  dir.write("Config.dat", bbs_builder::config_record("", "Kiwi BBS"));
  dir.write("USER.LST", bbs_builder::user_list(users));
  RunOptions options;
  options.tz = "NZST-12";
  const RunResult result =
      run_app(dir.path(), {"--format=json", "REPORT.JSN"}, options);

  EXPECT_EQ(0, result.exit_status);
  EXPECT_EQ(console_text(kBanner + progress_lines(0, 2, 2)), result.console);
  EXPECT_EQ(app_is_windows()
                ? console_text("VAVUveve: TZ=NZST-12: not a time zone this "
                               "system can read; using the Windows time "
                               "zone\n")
                : "",
            result.errors);
  const std::string json = dir.read("REPORT.JSN");
  const std::string generated_at = json_value(json, "generated_at");
  EXPECT_EQ("+12:00\"", generated_at.substr(generated_at.size() - 7)) << json;
  // From local midnight: half a day more than from UTC midnight.
  const std::size_t first_logons = json.find("\"days_since_first_logon\"");
  ASSERT_NE(std::string::npos, first_logons) << json;
  const std::string minimum = json_value(json.substr(first_logons), "min");
  ASSERT_FALSE(minimum.empty()) << json;
  EXPECT_NEAR(
      static_cast<double>(now - (first_day * 86400 - kEastSeconds)) / 86400,
      std::stod(minimum), 120.0 / 86400)
      << json;
}

TEST(Report, ABareUtcOrGmtCountsAsReadAndOtherBareNamesAreSetAside) {
  // Windows' C runtime reads a three-letter name without an offset as UTC:
  // right for UTC and GMT, five hours out for EST, which the Windows program
  // therefore sets aside.
  struct Case {
    const char* tz;
    bool set_aside_on_windows;
  };
  const Case cases[] = {{"UTC", false}, {"GMT", false}, {"EST", true}};
  TempDir dir;
  dir.write("Config.dat", bbs_builder::config_record("", "Zone BBS"));
  dir.write("USER.LST", bbs_builder::user_list(std::vector<User>(3)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    RunOptions options;
    options.tz = c.tz;
    const RunResult result =
        run_app(dir.path(), {"--format=json", "REPORT.JSN"}, options);
    EXPECT_EQ(0, result.exit_status);
    EXPECT_EQ(app_is_windows() && c.set_aside_on_windows
                  ? console_text("VAVUveve: TZ=" + std::string(c.tz) +
                                 ": not a time zone this system can read; "
                                 "using the Windows time zone\n")
                  : "",
              result.errors);
    if (!c.set_aside_on_windows) {
      const std::string generated_at =
          json_value(dir.read("REPORT.JSN"), "generated_at");
      ASSERT_GE(generated_at.size(), 7u) << generated_at;
      EXPECT_EQ("+00:00\"", generated_at.substr(generated_at.size() - 7));
    }
  }
}

TEST(Report, NoAdmittedUserGivesZerosAndSucceeds) {
  User user;
  user.age = 40;
  struct Case {
    const char* name;
    Bytes user_list;
  };
  const Case cases[] = {
      {"empty list", {}},
      {"two records", bbs_builder::user_list({user, user})},
      {"all excluded",
       [&] {
         User deleted = user;
         deleted.status_flags = 4;
         return bbs_builder::user_list({user, user, deleted, deleted});
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("Config.dat", bbs_builder::config_record("", "Empty BBS"));
    dir.write("USER.LST", c.user_list);
    const RunResult result = run_app(dir.path(), {"stats.ans"});
    EXPECT_EQ(0, result.exit_status);
    expect_report(testing_support::empty_report_notation("Empty BBS"),
                  dir.read("stats.ans"));
  }
}

TEST(Console, ProgressLinesFollowTheRecordSlots) {
  const Bytes one = bbs_builder::user_list({User{}});
  auto records = [](std::size_t n) {
    return bbs_builder::user_list(std::vector<User>(n));
  };
  struct Case {
    const char* name;
    Bytes user_list;
    std::string progress;
  };
  Bytes one_and_a_bit = one;
  one_and_a_bit.resize(one.size() + 100, 0x55);
  const Case cases[] = {
      {"empty list: one slot, nothing read", {}, ""},
      {"shorter than a record: no slot", Bytes(500, 0x20), ""},
      {"three records: four slots, the last reads nothing", records(3),
       progress_lines(0, 2, 2)},
      {"one record and a partial one: the total wraps", one_and_a_bit,
       progress_lines(0, 0, 65535)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("Config.dat", bbs_builder::config_record("", "BBS"));
    dir.write("USER.LST", c.user_list);
    const RunResult result = run_app(dir.path(), {"stats.ans"});
    EXPECT_EQ(0, result.exit_status);
    EXPECT_EQ(console_text(kBanner + c.progress), result.console);
  }
}

TEST(Console, ListsOfMoreThan32767RecordsAreCountedWhole) {
  TempDir dir;
  dir.write("Config.dat", bbs_builder::config_record("", "Big BBS"));
  dir.write("USER.LST", bbs_builder::user_list(std::vector<User>(40000)));
  const RunResult result = run_app(dir.path(), {"stats.ans"});
  EXPECT_EQ(0, result.exit_status);
  // 40000 records make 40001 slots; records 2 to 39999 count.
  EXPECT_EQ(console_text(kBanner + progress_lines(0, 39999, 39999)),
            result.console);
  EXPECT_NE(
      std::string::npos,
      dir.read("stats.ans").find(report_bytes("Number of Users: ^539998^0\n")));
}

}  // namespace
}  // namespace e2e
