// The Prometheus form's families: names in base units, min/avg/max under a
// stat label, the board at a glance by its labels, label values escaped, and
// the quantities left out when no user counts.
#include "report/prom_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "stats/glance.h"
#include "stats/statistics.h"

namespace report {
namespace {

using stats::Quantity;

constexpr std::int64_t kLastRun = 1798531200;  // 2026-12-30 00:00:00 UTC

// Every minimum, sum and maximum 0 but those a test sets.
stats::UserStatistics zeros() {
  stats::UserStatistics s{};
  for (const stats::QuantityRow& q : stats::kQuantities) {
    s.set(q.quantity, {0, 0, 0});
  }
  return s;
}

std::string prom_text(std::string_view name, std::int64_t users,
                      const stats::UserStatistics& statistics,
                      const stats::Glance& glance) {
  std::ostringstream out;
  write_prom_report(out, {name, "", users, statistics, glance}, kLastRun);
  return out.str();
}

// The lines of the family `name`, from its # HELP line to the next family's.
std::string family(const std::string& text, const std::string& name) {
  const std::size_t at = text.find("# HELP " + name + " ");
  if (at == std::string::npos) {
    return "<no family " + name + ">";
  }
  const std::size_t next = text.find("# HELP ", at + 1);
  return text.substr(at,
                     next == std::string::npos ? std::string::npos : next - at);
}

class PromOfKnownBoard : public testing::Test {
 protected:
  PromOfKnownBoard() : statistics_(zeros()) {
    statistics_.set(Quantity::kTimeOnline, {1800, 9000, 7200});  // seconds
    statistics_.set(Quantity::kUploadKb, {512, 3072, 2560});     // kB
    statistics_.set(Quantity::kDownloadKb, {1024, 4096, 3072});
    statistics_.set(Quantity::kRatio, {0.5, 0, 0.8});
    statistics_.set(Quantity::kDaysSinceLastLogon, {0.5, 6, 2});  // days
    statistics_.set(Quantity::kModemSpeed, {2400, 24000, 9600});  // bits/s
    glance_.first_logon_years[1994 - stats::kFirstYear] = 3;
    glance_.first_logon_years[1996 - stats::kFirstYear] = 1;
    glance_.last_call = {2, 0, 1, 0, 0};
    glance_.never_called = 1;
    glance_.speeds = {1, 0, 0, 3, 0, 0};
    glance_.first_logon_out_of_range = 2;
    glance_.new_users = {1, 2, 3};
    glance_.callers = {2, 2, 3};
    glance_.last_call_hours[0] = 1;
    glance_.last_call_hours[23] = 2;
    glance_.last_call_weekdays[0] = 3;
    text_ = prom_text("Board", 4, statistics_, glance_);
  }

  stats::UserStatistics statistics_;
  stats::Glance glance_;
  std::string text_;
};

TEST_F(PromOfKnownBoard, GivesEachQuantityInBaseUnitsUnderAStatLabel) {
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {"vavuveve_time_online_seconds",
       "# HELP vavuveve_time_online_seconds Time online per user: min, avg "
       "and max over the users.\n"
       "# TYPE vavuveve_time_online_seconds gauge\n"
       "vavuveve_time_online_seconds{stat=\"min\"} 1800\n"
       "vavuveve_time_online_seconds{stat=\"avg\"} 2250\n"
       "vavuveve_time_online_seconds{stat=\"max\"} 7200\n"},
      {"vavuveve_uploaded_bytes",
       "# HELP vavuveve_uploaded_bytes Bytes uploaded per user: min, avg and "
       "max over the users.\n"
       "# TYPE vavuveve_uploaded_bytes gauge\n"
       "vavuveve_uploaded_bytes{stat=\"min\"} 524288\n"
       "vavuveve_uploaded_bytes{stat=\"avg\"} 786432\n"
       "vavuveve_uploaded_bytes{stat=\"max\"} 2621440\n"},
      {"vavuveve_since_last_logon_seconds",
       "# HELP vavuveve_since_last_logon_seconds Time since a user's last "
       "logon: min, avg and max over the users.\n"
       "# TYPE vavuveve_since_last_logon_seconds gauge\n"
       "vavuveve_since_last_logon_seconds{stat=\"min\"} 43200\n"
       "vavuveve_since_last_logon_seconds{stat=\"avg\"} 129600\n"
       "vavuveve_since_last_logon_seconds{stat=\"max\"} 172800\n"},
      {"vavuveve_modem_speed_bytes_per_second",
       "# HELP vavuveve_modem_speed_bytes_per_second Connection speed per "
       "user: the modem's, 0.8 of it from 9600 up: min, avg and max over the "
       "users.\n"
       "# TYPE vavuveve_modem_speed_bytes_per_second gauge\n"
       "vavuveve_modem_speed_bytes_per_second{stat=\"min\"} 300\n"
       "vavuveve_modem_speed_bytes_per_second{stat=\"avg\"} 750\n"
       "vavuveve_modem_speed_bytes_per_second{stat=\"max\"} 1200\n"},
      // The average is the ratio of the sums, 3072 to 4096 kB.
      {"vavuveve_upload_download_ratio",
       "# HELP vavuveve_upload_download_ratio Uploaded to downloaded "
       "kilobytes per user; the average is the ratio of the sums: min, avg "
       "and max over the users.\n"
       "# TYPE vavuveve_upload_download_ratio gauge\n"
       "vavuveve_upload_download_ratio{stat=\"min\"} 0.5\n"
       "vavuveve_upload_download_ratio{stat=\"avg\"} 0.75\n"
       "vavuveve_upload_download_ratio{stat=\"max\"} 0.8\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, family(text_, c.name));
  }
}

TEST_F(PromOfKnownBoard, GivesTheRunTheBoardAndTheGlanceByTheirLabels) {
  EXPECT_EQ(
      "# HELP vavuveve_build_info The program's version.\n"
      "# TYPE vavuveve_build_info gauge\n"
      "vavuveve_build_info{version=\"" VAVUVEVE_VERSION
      "\"} 1\n"
      "# HELP vavuveve_board_info The board's name, as Config.dat holds it.\n"
      "# TYPE vavuveve_board_info gauge\n"
      "vavuveve_board_info{name=\"Board\"} 1\n"
      "# HELP vavuveve_last_run_timestamp_seconds When the figures were "
      "taken, in seconds since 1970.\n"
      "# TYPE vavuveve_last_run_timestamp_seconds gauge\n"
      "vavuveve_last_run_timestamp_seconds 1798531200\n"
      "# HELP vavuveve_users Users counted.\n"
      "# TYPE vavuveve_users gauge\n"
      "vavuveve_users 4\n",
      text_.substr(0, text_.find("# HELP vavuveve_age_years ")));
  const std::size_t glance_at =
      text_.find("# HELP vavuveve_users_by_first_logon_year ");
  const std::string glance = text_.substr(
      glance_at, text_.find("# HELP vavuveve_new_users ") - glance_at);
  EXPECT_EQ(
      "# HELP vavuveve_users_by_first_logon_year Users by the year of their "
      "first logon.\n"
      "# TYPE vavuveve_users_by_first_logon_year gauge\n"
      "vavuveve_users_by_first_logon_year{year=\"1994\"} 3\n"
      "vavuveve_users_by_first_logon_year{year=\"1995\"} 0\n"
      "vavuveve_users_by_first_logon_year{year=\"1996\"} 1\n"
      "# HELP vavuveve_users_first_logon_unknown Users whose first-logon text "
      "names no date.\n"
      "# TYPE vavuveve_users_first_logon_unknown gauge\n"
      "vavuveve_users_first_logon_unknown 0\n"
      "# HELP vavuveve_users_first_logon_out_of_range Users whose first-logon "
      "year is after the run's or before 1978.\n"
      "# TYPE vavuveve_users_first_logon_out_of_range gauge\n"
      "vavuveve_users_first_logon_out_of_range 2\n"
      "# HELP vavuveve_users_by_last_call Users by the time since their last "
      "call.\n"
      "# TYPE vavuveve_users_by_last_call gauge\n"
      "vavuveve_users_by_last_call{band=\"today\"} 2\n"
      "vavuveve_users_by_last_call{band=\"2-7 days\"} 0\n"
      "vavuveve_users_by_last_call{band=\"8-30 days\"} 1\n"
      "vavuveve_users_by_last_call{band=\"31-365 days\"} 0\n"
      "vavuveve_users_by_last_call{band=\"longer\"} 0\n"
      "vavuveve_users_by_last_call{band=\"never\"} 1\n"
      "# HELP vavuveve_users_by_modem_speed Users by their modem's speed in "
      "bits per second.\n"
      "# TYPE vavuveve_users_by_modem_speed gauge\n"
      "vavuveve_users_by_modem_speed{band=\"to 2400\"} 1\n"
      "vavuveve_users_by_modem_speed{band=\"9600\"} 0\n"
      "vavuveve_users_by_modem_speed{band=\"14400\"} 0\n"
      "vavuveve_users_by_modem_speed{band=\"28800\"} 3\n"
      "vavuveve_users_by_modem_speed{band=\"33600\"} 0\n"
      "vavuveve_users_by_modem_speed{band=\"faster\"} 0\n",
      glance);
}

// The news of the last days, the callers' hours and weekdays by their
// labels, and with the history what changed since the run before.
TEST_F(PromOfKnownBoard, GivesTheNewUsersAndCallersAndWhenTheyCalled) {
  EXPECT_EQ(
      "# HELP vavuveve_new_users Users whose first logon was within the "
      "days.\n"
      "# TYPE vavuveve_new_users gauge\n"
      "vavuveve_new_users{within_days=\"1\"} 1\n"
      "vavuveve_new_users{within_days=\"7\"} 2\n"
      "vavuveve_new_users{within_days=\"30\"} 3\n",
      family(text_, "vavuveve_new_users"));
  EXPECT_EQ(
      "# HELP vavuveve_callers Users whose last call was within the days.\n"
      "# TYPE vavuveve_callers gauge\n"
      "vavuveve_callers{within_days=\"1\"} 2\n"
      "vavuveve_callers{within_days=\"7\"} 2\n"
      "vavuveve_callers{within_days=\"30\"} 3\n",
      family(text_, "vavuveve_callers"));
  const std::string hours = family(text_, "vavuveve_users_by_last_call_hour");
  EXPECT_EQ(2 + 24, std::count(hours.begin(), hours.end(), '\n'));
  EXPECT_NE(std::string::npos,
            hours.find("\nvavuveve_users_by_last_call_hour{hour=\"0\"} 1\n"
                       "vavuveve_users_by_last_call_hour{hour=\"1\"} 0\n"));
  EXPECT_NE(std::string::npos,
            hours.find("\nvavuveve_users_by_last_call_hour{hour=\"23\"} 2\n"));
  const std::string days = family(text_, "vavuveve_users_by_last_call_weekday");
  EXPECT_EQ(
      "# HELP vavuveve_users_by_last_call_weekday Users by the local weekday "
      "of their last call.\n"
      "# TYPE vavuveve_users_by_last_call_weekday gauge\n"
      "vavuveve_users_by_last_call_weekday{weekday=\"Monday\"} 3\n"
      "vavuveve_users_by_last_call_weekday{weekday=\"Tuesday\"} 0\n"
      "vavuveve_users_by_last_call_weekday{weekday=\"Wednesday\"} 0\n"
      "vavuveve_users_by_last_call_weekday{weekday=\"Thursday\"} 0\n"
      "vavuveve_users_by_last_call_weekday{weekday=\"Friday\"} 0\n"
      "vavuveve_users_by_last_call_weekday{weekday=\"Saturday\"} 0\n"
      "vavuveve_users_by_last_call_weekday{weekday=\"Sunday\"} 0\n",
      days);
  // A first run, and a run without the history, have nothing since.
  EXPECT_EQ(std::string::npos, text_.find("since_previous_run"));
  std::ostringstream out;
  JsonReport run{"Board", "", 4, statistics_, glance_};
  run.with_history = true;
  run.since_previous = SincePrevious{-2, 140, "2026-12-29T00:00:00Z"};
  write_prom_report(out, run, kLastRun);
  EXPECT_EQ(
      "# HELP vavuveve_users_added_since_previous_run Users added since the "
      "run before (negative when removed).\n"
      "# TYPE vavuveve_users_added_since_previous_run gauge\n"
      "vavuveve_users_added_since_previous_run -2\n"
      "# HELP vavuveve_calls_since_previous_run Calls since the run before.\n"
      "# TYPE vavuveve_calls_since_previous_run gauge\n"
      "vavuveve_calls_since_previous_run 140\n",
      out.str().substr(
          out.str().find("# HELP vavuveve_users_added_since_previous_run ")));
}

TEST(PromLabelValue, EscapesBackslashQuoteAndLineFeedAlone) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"a\\b", "a\\\\b"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"two\nlines", "two\\nlines"},
      {"\\n", "\\\\n"},
      {"tab\tand CR\r", "tab\tand CR\r"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.expected, prom_label_value(c.text));
  }
}

TEST(WritePromReport, GivesTheBoardsNameInUtf8Escaped) {
  const stats::Glance glance;
  const std::string text =
      prom_text("A\\B \"C\"\nCaf\x81 \xF0", 0, stats::UserStatistics{}, glance);
  EXPECT_EQ(
      "# HELP vavuveve_board_info The board's name, as Config.dat holds it.\n"
      "# TYPE vavuveve_board_info gauge\n"
      "vavuveve_board_info{name=\"A\\\\B \\\"C\\\"\\nCaf\xC3\xBC "
      "\xE2\x89\xA1\"} 1\n",
      family(text, "vavuveve_board_info"));
}

// As the JSON report has them null.
TEST(WritePromReport, LeavesTheQuantitiesOutWhenNoUserCounts) {
  const stats::Glance glance;
  const std::string text =
      prom_text("Empty", 0, stats::UserStatistics{}, glance);
  EXPECT_EQ(std::string::npos, text.find("stat=")) << text;
  for (const char* name : {"vavuveve_age_years", "vavuveve_time_online_seconds",
                           "vavuveve_upload_download_ratio",
                           "vavuveve_users_by_first_logon_year"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(std::string::npos, text.find(name)) << text;
  }
  EXPECT_EQ(
      "# HELP vavuveve_users Users counted.\n"
      "# TYPE vavuveve_users gauge\n"
      "vavuveve_users 0\n",
      family(text, "vavuveve_users"));
  EXPECT_EQ(
      "# HELP vavuveve_users_by_last_call Users by the time since their last "
      "call.\n"
      "# TYPE vavuveve_users_by_last_call gauge\n"
      "vavuveve_users_by_last_call{band=\"today\"} 0\n"
      "vavuveve_users_by_last_call{band=\"2-7 days\"} 0\n"
      "vavuveve_users_by_last_call{band=\"8-30 days\"} 0\n"
      "vavuveve_users_by_last_call{band=\"31-365 days\"} 0\n"
      "vavuveve_users_by_last_call{band=\"longer\"} 0\n"
      "vavuveve_users_by_last_call{band=\"never\"} 0\n",
      family(text, "vavuveve_users_by_last_call"));
}

}  // namespace
}  // namespace report
