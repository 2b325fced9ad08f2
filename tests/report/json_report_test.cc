// The JSON report's own pieces: local times with their offsets, the names of
// the quantities, figures that are null when no user counts, and figures to
// their last bit.
#include "report/json_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "dates/civil_date.h"
#include "support/statistics_of.h"

namespace report {
namespace {

TEST(IsoLocalTime, ShowsTheLocalClockAndItsOffset) {
  const std::int64_t noon =
      dates::days_from_civil(2026, 12, 22) * 86400 + 12 * 3600;
  struct Case {
    std::int64_t offset;
    std::string expected;
  };
  const Case cases[] = {
      {0, "2026-12-22T12:00:00+00:00"},
      {3600, "2026-12-22T13:00:00+01:00"},
      {-5 * 3600, "2026-12-22T07:00:00-05:00"},
      {5 * 3600 + 1800, "2026-12-22T17:30:00+05:30"},
      {-13 * 3600, "2026-12-21T23:00:00-13:00"},
      // Offsets of seconds (TZ=ABC-5:30:45) fall back to UTC.
      {5 * 3600 + 1800 + 45, "2026-12-22T12:00:00Z"},
      {-(3600 + 1), "2026-12-22T12:00:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.expected, iso_local_time(noon, c.offset));
  }
}

TEST(ShownLocalTime, ShowsTheDateAndMinuteOfAnIsoTimeAndNothingElse) {
  struct Case {
    std::string iso_time;
    std::optional<std::string> shown;
  };
  const Case cases[] = {
      {"2026-12-22T04:30:07+01:00", "2026-12-22 04:30 +01:00"},
      {"2026-12-22T23:59:59-05:30", "2026-12-22 23:59 -05:30"},
      {"2026-12-22T05:30:00Z", "2026-12-22 05:30 UTC"},
      // As a history's line edited by hand may give it.
      {"2026-12-22", std::nullopt},
      {"2026-12-22T04:30:07", std::nullopt},
      {"2026-12-22T04:30:07+01", std::nullopt},
      {"2026-12-22T04:30:07+01:00 ", std::nullopt},
      {"2026-12-22T04:30:07*01:00", std::nullopt},
      {"2026-12-22 04:30:07+01:00", std::nullopt},
      {"2026-1a-22T04:30:07+01:00", std::nullopt},
      {"2026-12-22T04:30:07z", std::nullopt},
      {"2026-12-22T04:30:07+01:\x03", std::nullopt},
      {"2026-12-22T04:30:07\x1b[2J", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iso_time);
    EXPECT_EQ(c.shown, shown_local_time(c.iso_time));
  }
}

std::string json_name(stats::Quantity quantity) {
  return stats::json_name(stats::row_of(quantity));
}

TEST(JsonName, CarriesTheUnitWhereTheReportShowsAnother) {
  EXPECT_EQ("age", json_name(stats::Quantity::kAge));
  EXPECT_EQ("time_online_hours", json_name(stats::Quantity::kTimeOnline));
  EXPECT_EQ("upload_megabytes", json_name(stats::Quantity::kUploadKb));
  EXPECT_EQ("download_megabytes", json_name(stats::Quantity::kDownloadKb));
  EXPECT_EQ("ratio", json_name(stats::Quantity::kRatio));
}

// docs/report.schema.json and docs/history.schema.json list the statistics'
// properties, each required, in the table's order and by the table's names.
TEST(JsonName, TheSchemasNameEveryQuantityInTheTablesOrder) {
  std::vector<std::string> table;
  for (const stats::QuantityRow& row : stats::kQuantities) {
    table.push_back(stats::json_name(row));
  }
  for (const char* path : {REPORT_SCHEMA_PATH, HISTORY_SCHEMA_PATH}) {
    SCOPED_TRACE(path);
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file);
    const nlohmann::ordered_json schema = nlohmann::ordered_json::parse(file);
    const nlohmann::ordered_json& statistics =
        schema.at("properties").at("statistics");
    std::vector<std::string> properties;
    for (const auto& property : statistics.at("properties").items()) {
      properties.push_back(property.key());
    }
    EXPECT_EQ(table, properties);
    EXPECT_EQ(table, statistics.at("required").get<std::vector<std::string>>());
  }
}

TEST(WriteJsonReport, GivesNullsWithNoUserAndTheNameAsUtf8) {
  const stats::UserStatistics statistics{};
  const stats::Glance glance;
  std::ostringstream out;
  write_json_report(out, {"Caf\x81 \xF0", "2026-12-22T12:00:00+00:00", 0,
                          statistics, glance});
  const std::string json = out.str();
  EXPECT_NE(std::string::npos,
            json.find("\"system_name\": \"Caf\xC3\xBC \xE2\x89\xA1\""));
  EXPECT_NE(std::string::npos, json.find("\"user_count\": 0"));
  EXPECT_NE(std::string::npos,
            json.find("\"ratio\": {\n      \"min\": null,\n      \"avg\": "
                      "null,\n      \"max\": null\n    }"))
      << json;
}

// Full precision shows the last bit of a day count: the seconds divided by
// 24 and then by 3600 (by 86400 at once: 1.5 and 2.999976851851852).
TEST(WriteJsonReport, GivesTheDayCountsToTheirLastBit) {
  constexpr std::uint32_t kNow = 1767225600;  // 2026-01-01 00:00:00 UTC
  bbs_builder::User a;
  a.last_logon_time = kNow - 2;
  bbs_builder::User b;
  b.last_logon_time = kNow - 259198;
  const stats::Glance glance;
  std::ostringstream out;
  write_json_report(out,
                    {"Board", "2026-01-01T00:00:00+00:00", 2,
                     testing_support::statistics_of({a, b}, kNow), glance});
  const std::string json = out.str();
  const std::size_t at = json.find("\"days_since_last_logon\"");
  ASSERT_NE(std::string::npos, at) << json;
  EXPECT_EQ(
      "\"days_since_last_logon\": {\n"
      "      \"min\": 2.3148148148148147e-05,\n"
      "      \"avg\": 1.4999999999999998,\n"
      "      \"max\": 2.9999768518518515\n"
      "    }",
      json.substr(at, json.find('}', at) + 1 - at));
}

// The new users, callers, hours and weekdays under their names, in their
// order, and the first logons out of range apart.
TEST(WriteJsonReport, GivesTheRecentUsersHoursAndWeekdays) {
  stats::Glance glance(2026);
  glance.first_logon_out_of_range = 2;
  glance.new_users = {1, 2, 3};
  glance.callers = {4, 5, 6};
  glance.last_call_hours[0] = 7;
  glance.last_call_hours[23] = 8;
  glance.last_call_weekdays[0] = 9;
  glance.last_call_weekdays[6] = 10;
  const stats::UserStatistics statistics{};
  std::ostringstream out;
  write_json_report(
      out, {"Board", "2026-01-01T00:00:00+00:00", 0, statistics, glance});
  const nlohmann::json document = nlohmann::json::parse(out.str());
  const nlohmann::json& at = document.at("at_a_glance");
  EXPECT_EQ(2, at.at("first_logon_out_of_range"));
  EXPECT_EQ(nlohmann::json::parse(R"([{"within_days": 1, "users": 1},
                                      {"within_days": 7, "users": 2},
                                      {"within_days": 30, "users": 3}])"),
            at.at("new_users"));
  EXPECT_EQ(nlohmann::json::parse(R"([{"within_days": 1, "users": 4},
                                      {"within_days": 7, "users": 5},
                                      {"within_days": 30, "users": 6}])"),
            at.at("callers"));
  const nlohmann::json& hours = at.at("last_call_hours");
  ASSERT_EQ(24u, hours.size());
  for (std::size_t hour = 0; hour < 24; ++hour) {
    SCOPED_TRACE(hour);
    EXPECT_EQ(hour, hours[hour].at("hour"));
    EXPECT_EQ(hour == 0 ? 7 : hour == 23 ? 8 : 0, hours[hour].at("users"));
  }
  EXPECT_EQ(nlohmann::json::parse(R"([{"weekday": "Monday", "users": 9},
                                      {"weekday": "Tuesday", "users": 0},
                                      {"weekday": "Wednesday", "users": 0},
                                      {"weekday": "Thursday", "users": 0},
                                      {"weekday": "Friday", "users": 0},
                                      {"weekday": "Saturday", "users": 0},
                                      {"weekday": "Sunday", "users": 10}])"),
            at.at("last_call_weekdays"));
  EXPECT_FALSE(at.contains("since_previous_run"));  // no --history
}

TEST(WriteJsonReport, GivesWhatChangedSinceTheRunBeforeWithTheHistory) {
  const stats::Glance glance;
  const stats::UserStatistics statistics{};
  JsonReport report{"Board", "2026-01-02T00:00:00+00:00", 0, statistics,
                    glance};
  report.with_history = true;
  std::ostringstream first;
  write_json_report(first, report);
  EXPECT_TRUE(nlohmann::json::parse(first.str())
                  .at("at_a_glance")
                  .at("since_previous_run")
                  .is_null());
  report.since_previous = SincePrevious{-2, 40, "2026-01-01T04:30:00Z"};
  std::ostringstream later;
  write_json_report(later, report);
  EXPECT_EQ(nlohmann::json::parse(R"({"users_added": -2, "calls": 40,
                                      "previous_run": "2026-01-01T04:30:00Z"})"),
            nlohmann::json::parse(later.str())
                .at("at_a_glance")
                .at("since_previous_run"));
}

}  // namespace
}  // namespace report
