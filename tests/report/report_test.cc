// The report's bytes: the frame with the system name and user count, and the
// eleven statistic lines with their colour codes, widths and rounding.
#include "report/report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "support/report_notation.h"
#include "support/statistics_of.h"

namespace {

using bbs_builder::User;
using stats::Quantity;
using stats::UserStatistics;
using testing_support::report_bytes;
using testing_support::report_notation;
using testing_support::set_field;
using testing_support::statistics_of;
using testing_support::users_of;

// 2026-01-01 00:00:00 UTC.
constexpr std::int64_t kNow = 1767225600;
constexpr std::int64_t kDay = 86400;

std::string whole_report(std::string_view system_name,
                         const UserStatistics& statistics,
                         std::int64_t user_count) {
  std::ostringstream out;
  report::write_report_frame(out, system_name, user_count);
  report::write_statistic_lines(out, statistics, user_count);
  return out.str();
}

std::string statistic_lines(const UserStatistics& statistics,
                            std::int64_t user_count) {
  std::ostringstream out;
  report::write_statistic_lines(out, statistics, user_count);
  return out.str();
}

// The line of `report` (without its CR LF) that holds `label`.
std::string line_with(const std::string& report, std::string_view label) {
  const std::size_t at = report.find(report_bytes(label));
  if (at == std::string::npos) {
    return "<no line with " + std::string(label) + ">";
  }
  const std::size_t start = report.rfind("\r\n", at);
  const std::size_t from = start == std::string::npos ? 0 : start + 2;
  return report.substr(from, report.find("\r\n", at) - from);
}

stats::Statistic statistic(double min, double sum, double max) {
  return {min, sum, max};
}

stats::Statistic with_sum(stats::Statistic statistic, double sum) {
  statistic.sum = sum;
  return statistic;
}

// Statistics whose every minimum, sum and maximum is 0, for tests that set
// only the quantities they look at.
UserStatistics zeros() {
  UserStatistics s{};
  for (const stats::QuantityRow& q : stats::kQuantities) {
    s.set(q.quantity, statistic(0, 0, 0));
  }
  return s;
}

TEST(Report, ShowsEveryStatisticOfSeveralUsers) {
  const double now = kNow;
  const double day = kDay;
  // Users a, b, c and d: a field to a row, one value for each.
  const std::vector<User> users = users_of(
      // 7670, 7, 11143 and 672 days ago
      {"01/01/05", "12/25/25", "06/30/95", "02/29/24"},
      {
          {set_field<&User::age>, {25, 40, 61, 18}},
          {set_field<&User::logons>, {100, 3, 1000, 12}},
          {set_field<&User::last_logon_time>,
           {now - 2 * day, now, now - 10 * day, now - day / 2}},
          {set_field<&User::time_online>, {7200, 1800, 36000, 0}},
          // 28800 counts as 23040, 14400 as 11520
          {set_field<&User::modem_speed>, {2400, 28800, 14400, 0}},
          {set_field<&User::uploads>, {10, 0, 1234, 5}},
          {set_field<&User::downloads>, {20, 5, 300, 0}},
          {set_field<&User::upload_kb>, {2048, 0, 10240, 500}},
          {set_field<&User::download_kb>, {4096, 1024, 2048, 0}},
          {set_field<&User::email_sent>, {1, 0, 120, 7}},
          {set_field<&User::feedback_sent>, {2, 0, 9, 1}},
          {set_field<&User::msgs_posted>, {30, 0, 999, 2}},
          {set_field<&User::msgs_read>, {400, 10, 5000, 0}},
          {set_field<&User::chains_run>, {5, 0, 12, 1}},
          {set_field<&User::gfiles_read>, {6, 0, 100, 2}},
      });

  // Worked out by hand. Averages over 4 users: logons 1115/4 = 278.75,
  // first logon 19492/4 = 4873 days, last online 12.5/4 = 3.125 days, time
  // 45000 s/4 = 3.125 h, speed 36960/4 = 9240, posted 1031/4 = 257.75, read
  // 5410/4 = 1352.5 (even: 1352), chains 18/4 = 4.5 (even: 4), uploads
  // 1249/4 = 312.25 files and 12788 kB/4 = 3.12 MB, downloads 325/4 = 81.25
  // files and 7168 kB/4 = 1.75 MB, ratio 12788/7168 = 1.784.
  const std::string expected = report_bytes(
      "^3System user statistics for ^6≡^4 Pat's 100% BBS ^6≡^0\n"
      "\n"
      "  ^3Number of Users: ^54^0\n"
      "  ^3User Statistics:^0(^2min^0/^5ave^0/^7max^0)\n"
      "    ^1Age: ^218^0/^536^0/^761^0\n"
      "    ^1Logons: ^23^0/^5279^0/^71000^0 in ^27^0/^54873^0/^711143 ^0days\n"
      "    ^1Last Online: ^20^0/^53^0/^710 ^0days ago\n"
      "    ^1Time Online: ^20^0/^53^0/^710^0 hours\n"
      "    ^1Modem Speed: ^20^0/^59240^0/^723040^0\n"
      "\n"
      "    ^1Email sent:  ^20^0/^532^0/^7120^0   "
      "^1Feedback sent: ^20^0/^53^0/^79^0\n"
      "    ^1Msgs Posted: ^20^0/^5258^0/^7999^0   "
      "^1Msgs Read:     ^20^0/^51352^0/^75000^0\n"
      "    ^1Chains Run:  ^20^0/^5 4^0/^7 12^0   "
      "^1Gfiles Read:   ^20^0/^527^0/^7100^0\n"
      "\n"
      "    ^1Uploads:   ^2   0^0/^5 312^0/^71234^0 files "
      "^20^0/^5  3^0/^7  10^0 megabytes\n"
      "    ^1Downloads: ^2   0^0/^5  81^0/^7 300^0 files "
      "^20^0/^5  2^0/^7   4^0 megabytes\n"
      "    ^1Ratio:     ^20.00^0/^51.78^0/^75.00^0\n");
  const std::string actual =
      whole_report("Pat's 100% BBS", statistics_of(users, kNow), 4);
  EXPECT_EQ(report_notation(expected), report_notation(actual));
  EXPECT_EQ(expected, actual);
}

TEST(ShownValues, GiveEveryQuantityInTheReportsUnitBeforeRounding) {
  // Two users: sums are twice the averages.
  UserStatistics s = zeros();
  s.set(Quantity::kAge, statistic(18, 59, 41));
  s.set(Quantity::kTimeOnline, statistic(1800, 9000, 7200));  // seconds
  s.set(Quantity::kUploadKb, statistic(512, 3072, 2560));     // kB
  s.set(Quantity::kDownloadKb, statistic(1024, 4096, 3072));
  s.set(Quantity::kRatio, statistic(0.5, 0, 0.8333));
  s.set(Quantity::kMsgsRead, statistic(3, 7, 4));
  const report::ShownValues shown = report::shown_values(s, 2);
  struct Case {
    Quantity quantity;
    double min;
    double ave;
    double max;
  };
  const Case cases[] = {
      {Quantity::kAge, 18, 29.5, 41},
      {Quantity::kTimeOnline, 0.5, 1.25, 2},  // hours
      {Quantity::kUploadKb, 0.5, 1.5, 2.5},   // megabytes
      {Quantity::kDownloadKb, 1, 2, 3},
      {Quantity::kRatio, 0.5, 0.75, 0.8333},  // average: 3072 / 4096
      {Quantity::kMsgsRead, 3, 3.5, 4},
      {Quantity::kLogons, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(stats::kQuantities[stats::index_of(c.quantity)].name);
    const report::Shown& value = shown[stats::index_of(c.quantity)];
    EXPECT_EQ(c.min, value.min);
    EXPECT_EQ(c.ave, value.ave);
    EXPECT_EQ(c.max, value.max);
  }
}

TEST(ShownValues, WithoutUsersAreZeroAndTheRatioOne) {
  const report::ShownValues shown = report::shown_values(UserStatistics{}, 0);
  for (const stats::QuantityRow& q : stats::kQuantities) {
    SCOPED_TRACE(q.name);
    const double expected = q.quantity == Quantity::kRatio ? 1.0 : 0.0;
    const report::Shown& value = shown[stats::index_of(q.quantity)];
    EXPECT_EQ(expected, value.min);
    EXPECT_EQ(expected, value.ave);
    EXPECT_EQ(expected, value.max);
  }
}

TEST(Report, FrameShowsTheNameByteForByteAndTheUserCount) {
  struct Case {
    std::string name;
    std::int64_t user_count;
    std::string count_text;
  };
  const Case cases[] = {
      {"Sunrise BBS", 3, "3"},
      {"100% %s %n %d%%", 0, "0"},
      {"  \xB0\xB1\xB2 Caf\x82 \xF0\x03"
       "5  ",
       1, "1"},
      {"", 39997, "39997"},
      {"Big Board", 69998, "69998"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    report::write_report_frame(out, c.name, c.user_count);
    const std::string expected =
        report_bytes("^3System user statistics for ^6≡^4 ") + c.name +
        report_bytes(" ^6≡^0\n\n  ^3Number of Users: ^5" + c.count_text +
                     "^0\n  ^3User Statistics:^0(^2min^0/^5ave^0/^7max^0)\n");
    EXPECT_EQ(expected, out.str());
  }
}

TEST(Report, WithoutUsersEveryNumberIsZeroAndEveryRatioOne) {
  const std::string expected =
      report_bytes(testing_support::empty_report_notation("Empty"));
  const std::string actual = whole_report("Empty", UserStatistics{}, 0);
  EXPECT_EQ(report_notation(expected), report_notation(actual));
  EXPECT_EQ(expected, actual);
}

TEST(Report, RoundsHalvesToEven) {
  // Two users; each sum is twice the average it should show.
  UserStatistics s = zeros();
  s.set(Quantity::kAge, statistic(0.5, 45, 23.5));   // average 22.5
  s.set(Quantity::kLogons, statistic(1.5, 5, 2.5));  // average 2.5
  s.set(Quantity::kTimeOnline,
        statistic(1800, 10800, 9000));                // 0.5 h, 1.5 h, 2.5 h
  s.set(Quantity::kUploads, statistic(0.5, 3, 3.5));  // average 1.5
  s.set(Quantity::kUploadKb, statistic(512, 5120, 3584));  // 0.5, 2.5, 3.5 MB
  s.set(Quantity::kDownloadKb,
        statistic(0, 8192, 8192));  // average ratio 0.625
  s.set(Quantity::kRatio, statistic(0.125, 0, 0.375));
  struct Case {
    std::string label;
    std::string expected;
  };
  const Case cases[] = {
      {"Age: ", "    ^1Age: ^20^0/^522^0/^724^0"},
      {"Logons: ", "    ^1Logons: ^22^0/^52^0/^72^0 in ^20^0/^50^0/^70 ^0days"},
      {"Time Online: ", "    ^1Time Online: ^20^0/^52^0/^72^0 hours"},
      {"Uploads: ",
       "    ^1Uploads:   ^2   0^0/^5   2^0/^7   4^0 files "
       "^20^0/^5  2^0/^7   4^0 megabytes"},
      {"Ratio: ", "    ^1Ratio:     ^20.12^0/^50.62^0/^70.38^0"},
  };
  const std::string report = statistic_lines(s, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(report_notation(report_bytes(c.expected)),
              report_notation(line_with(report, "^1" + c.label)));
  }
}

// The cases where printf implementations are known to part: values next to
// a half, negative zero, integers past 2^52, decimals whose binary value lies
// just off a half. This file is built for Windows too, so the Windows
// runtime is held to glibc's bytes.
TEST(Report, RoundsTheBinaryValueAsGlibcDoes) {
  struct Case {
    double value;
    std::string age;    // the Age line, %.0f three times
    std::string ratio;  // the Ratio line, %04.2f twice, then %.2f
  };
  const Case cases[] = {
      {0.49999999999999994, "^20^0/^50^0/^70^0", "^20.50^0/^50.50^0/^70.50^0"},
      {2.5000000000000004, "^23^0/^53^0/^73^0", "^22.50^0/^52.50^0/^72.50^0"},
      {-0.4, "^2-0^0/^5-0^0/^7-0^0", "^2-0.40^0/^5-0.40^0/^7-0.40^0"},
      {2.675, "^23^0/^53^0/^73^0", "^22.67^0/^52.67^0/^72.67^0"},
      {1.005, "^21^0/^51^0/^71^0", "^21.00^0/^51.00^0/^71.00^0"},
      {0.005, "^20^0/^50^0/^70^0", "^20.01^0/^50.01^0/^70.01^0"},
      {4503599627370497.0,
       "^24503599627370497^0/^54503599627370497^0/^74503599627370497^0",
       "^24503599627370497.00^0/^54503599627370497.00^0/"
       "^74503599627370497.00^0"},
      {1e20,
       "^2100000000000000000000^0/^5100000000000000000000^0/"
       "^7100000000000000000000^0",
       "^2100000000000000000000.00^0/^5100000000000000000000.00^0/"
       "^7100000000000000000000.00^0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    UserStatistics s = zeros();
    s.set(Quantity::kAge, statistic(c.value, c.value, c.value));
    s.set(Quantity::kRatio, statistic(c.value, 0, c.value));
    // The average ratio is that of the sums; times 8 keeps it exact.
    s.set(Quantity::kUploadKb, statistic(0, c.value * 8, 0));
    s.set(Quantity::kDownloadKb, statistic(0, 8, 0));
    const std::string report = statistic_lines(s, 1);
    EXPECT_EQ("    ^1Age: " + c.age,
              report_notation(line_with(report, "^1Age: ")));
    EXPECT_EQ("    ^1Ratio:     " + c.ratio,
              report_notation(line_with(report, "^1Ratio: ")));
  }
}

TEST(Report, PadsTheNarrowNumbersToTheirWidths) {
  // One user whose email count, message counts, uploads and uploaded
  // megabytes all equal `value`.
  struct Case {
    double value;
    std::string email;
    std::string uploads;
  };
  const Case cases[] = {
      {7,
       "    ^1Email sent:  ^27^0/^5 7^0/^7  7^0   "
       "^1Feedback sent: ^27^0/^57^0/^77^0",
       "    ^1Uploads:   ^2   7^0/^5   7^0/^7   7^0 files "
       "^27^0/^5  7^0/^7   7^0 megabytes"},
      {42,
       "    ^1Email sent:  ^242^0/^542^0/^7 42^0   "
       "^1Feedback sent: ^242^0/^542^0/^742^0",
       "    ^1Uploads:   ^2  42^0/^5  42^0/^7  42^0 files "
       "^242^0/^5 42^0/^7  42^0 megabytes"},
      {123,
       "    ^1Email sent:  ^2123^0/^5123^0/^7123^0   "
       "^1Feedback sent: ^2123^0/^5123^0/^7123^0",
       "    ^1Uploads:   ^2 123^0/^5 123^0/^7 123^0 files "
       "^2123^0/^5123^0/^7 123^0 megabytes"},
      {12345,
       "    ^1Email sent:  ^212345^0/^512345^0/^712345^0   "
       "^1Feedback sent: ^212345^0/^512345^0/^712345^0",
       "    ^1Uploads:   ^212345^0/^512345^0/^712345^0 files "
       "^212345^0/^512345^0/^712345^0 megabytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    UserStatistics s = zeros();
    s.set(Quantity::kEmailSent, statistic(c.value, c.value, c.value));
    s.set(Quantity::kFeedbackSent, statistic(c.value, c.value, c.value));
    s.set(Quantity::kUploads, statistic(c.value, c.value, c.value));
    s.set(Quantity::kUploadKb,
          statistic(c.value * 1024, c.value * 1024, c.value * 1024));
    const std::string report = statistic_lines(s, 1);
    EXPECT_EQ(report_notation(report_bytes(c.email)),
              report_notation(line_with(report, "^1Email sent:")));
    EXPECT_EQ(report_notation(report_bytes(c.uploads)),
              report_notation(line_with(report, "^1Uploads:")));
  }
}

TEST(Report, AverageRatioIsOneWhenAtMostOneKilobyteWasDownloaded) {
  struct Case {
    double upload_kb;
    double download_kb;
    std::string average;
  };
  const Case cases[] = {{500, 0, "1.00"},      {500, 1, "1.00"}, {0, 1, "1.00"},
                        {1, 2, "0.50"},        {3, 2, "1.50"},   {0, 2, "0.00"},
                        {20480, 1024, "20.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.upload_kb) + "/" +
                 std::to_string(c.download_kb));
    UserStatistics s = statistics_of({User{}}, kNow);
    s.set(Quantity::kUploadKb, with_sum(s[Quantity::kUploadKb], c.upload_kb));
    s.set(Quantity::kDownloadKb,
          with_sum(s[Quantity::kDownloadKb], c.download_kb));
    s.set(Quantity::kRatio, statistic(0.5, 0, 2.0));
    EXPECT_EQ(report_notation(report_bytes("    ^1Ratio:     ^20.50^0/^5" +
                                           c.average + "^0/^72.00^0")),
              report_notation(line_with(statistic_lines(s, 1), "^1Ratio:")));
  }
}

TEST(Report, ModemAverageUsesEffectiveSpeedsSoItNeverExceedsTheMaximum) {
  struct Case {
    std::vector<std::uint16_t> speeds;
    std::string expected;
  };
  const Case cases[] = {
      {{14400}, "^211520^0/^511520^0/^711520^0"},
      {{9600, 19200}, "^27680^0/^511520^0/^715360^0"},
      {{9599, 9600}, "^27680^0/^58640^0/^79599^0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::vector<User> users;
    for (const std::uint16_t speed : c.speeds) {
      User user;
      user.modem_speed = speed;
      users.push_back(user);
    }
    const std::string report = statistic_lines(
        statistics_of(users, kNow), static_cast<std::int64_t>(users.size()));
    EXPECT_EQ(report_notation(report_bytes("    ^1Modem Speed: " + c.expected)),
              report_notation(line_with(report, "^1Modem Speed:")));
  }
}

// Two users whose days since their last call average a half, worked out
// exactly; the seconds divided by 24 and then by 3600 put the average just
// off it, where one division by 86400 would land on the half and round it to
// even.
TEST(Report, DayCountsRoundAsTheirLastBitFalls) {
  struct Case {
    std::uint32_t seconds_ago_a;
    std::uint32_t seconds_ago_b;
    std::string expected;  // the average, exactly: 1.5, 2.5, 3.5
  };
  const Case cases[] = {
      {2, 259198, "^20^0/^51^0/^73 ^0days ago"},
      {2, 431998, "^20^0/^53^0/^75 ^0days ago"},
      {4, 604796, "^20^0/^53^0/^77 ^0days ago"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds_ago_b);
    User a;
    a.last_logon_time = static_cast<std::uint32_t>(kNow) - c.seconds_ago_a;
    User b;
    b.last_logon_time = static_cast<std::uint32_t>(kNow) - c.seconds_ago_b;
    const std::string report = statistic_lines(statistics_of({a, b}, kNow), 2);
    EXPECT_EQ("    ^1Last Online: " + c.expected,
              report_notation(line_with(report, "^1Last Online:")));
  }
}

}  // namespace
