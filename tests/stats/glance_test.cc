// The board at a glance: which bucket each user falls in, at the buckets'
// edges too.
#include "stats/glance.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "dates/civil_date.h"
#include "dates/date_text.h"
#include "dates/first_logon.h"
#include "dates/tz_rule.h"
#include "stats/quantities.h"
#include "support/fake_time.h"

namespace {

// 2026-01-01 00:00:00 UTC.
constexpr std::int64_t kNow = 1767225600;
constexpr std::int64_t kDay = 86400;

// The user goes through the raw bytes and back, so the tests give take_in a record the decoder
// made, not one filled in by hand.
bbsfiles::UserRecord record_of(const bbs_builder::User& user) {
  const bbsfiles::UserRecordBytes bytes = bbs_builder::user_record(user);
  return bbsfiles::decode_user_record(bytes.data());
}

// One user counted in as the scan counts it, in a run of 2026 in UTC: the
// date its text names, the report's day counts since its first logon and its
// last call, and the offset `last_call_offset` at its last call.
stats::Glance glance_of_one(const bbs_builder::User& user,
                            std::int64_t last_call_offset = 0) {
  const bbsfiles::UserRecord record = record_of(user);
  const testing_support::FixedOffsetLocalTime utc;
  const std::array<double, stats::kQuantityCount> values = stats::user_values(
      record, dates::date_text_to_time(record.first_logon_date.view(), utc),
      kNow);
  stats::Glance glance(2026);
  glance.take_in(
      record, {dates::parse_date_text(record.first_logon_date.view()),
               values[stats::index_of(stats::Quantity::kDaysSinceFirstLogon)],
               values[stats::index_of(stats::Quantity::kDaysSinceLastLogon)],
               last_call_offset});
  return glance;
}

std::int64_t sum(const std::array<std::int64_t, 3>& counts) {
  return counts[0] + counts[1] + counts[2];
}

TEST(Glance, CountsEachFirstLogonYearItsTextNames) {
  struct Case {
    std::string text;
    int year;  // 0: no year
  };
  const Case cases[] = {
      {"01/15/95", 1995},
      {"01/01/78", 1978},
      {"12/31/26", 2026},
      {"06/30/00", 2000},
      {"1/1/1999", 1999},
      {"01/15/1995", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bbs_builder::User user;
    user.first_logon_date = c.text;
    const stats::Glance glance = glance_of_one(user);
    std::int64_t in_years = 0;
    for (const std::int64_t users : glance.first_logon_years) {
      in_years += users;
    }
    if (c.year == 0) {
      EXPECT_EQ(0, in_years);
      EXPECT_EQ(1, glance.first_logon_unknown);
    } else {
      EXPECT_EQ(1, in_years);
      EXPECT_EQ(1, glance.first_logon_years[static_cast<std::size_t>(
                       c.year - stats::kFirstYear)]);
      EXPECT_EQ(0, glance.first_logon_unknown);
    }
    EXPECT_EQ(0, glance.first_logon_out_of_range);
  }
}

// Before 1978, or after the run's year (2026 here), the board's clock was
// wrong: such a user is counted apart, in no year.
TEST(Glance, CountsAFirstLogonYearNoBoardSawApart) {
  const std::string texts[] = {"12/31/77", "01/01/27", "12/31/69", "01/01/68"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    bbs_builder::User user;
    user.first_logon_date = text;
    const stats::Glance glance = glance_of_one(user);
    for (const std::int64_t users : glance.first_logon_years) {
      EXPECT_EQ(0, users);
    }
    EXPECT_EQ(0, glance.first_logon_unknown);
    EXPECT_EQ(1, glance.first_logon_out_of_range);
    EXPECT_TRUE(stats::years_with_users(glance).empty());
  }
}

TEST(Glance, SpansTheChartOfYearsOverTheRealYearsOnly) {
  stats::Glance glance(2026);
  const char* texts[] = {"06/01/77", "06/01/80", "06/01/82", "06/01/27"};
  for (const char* text : texts) {
    bbs_builder::User user;
    user.first_logon_date = text;
    const bbsfiles::UserRecord record = record_of(user);
    glance.take_in(
        record, {dates::parse_date_text(record.first_logon_date.view()), 1000.0,
                 1000.0, 0});
  }
  const std::vector<stats::YearUsers> years = stats::years_with_users(glance);
  ASSERT_EQ(3u, years.size());
  EXPECT_EQ(1980, years.front().year);
  EXPECT_EQ(1, years.front().users);
  EXPECT_EQ(0, years[1].users);
  EXPECT_EQ(1982, years.back().year);
  EXPECT_EQ(2, glance.first_logon_out_of_range);
}

// The run is at 2026-01-01 00:00:00 UTC, local midnight of each date too.
TEST(Glance, CountsTheNewUsersOfTheLastDays) {
  struct Case {
    std::string text;
    std::array<std::int64_t, 3> within;  // 1, 7 and 30 days
  };
  const Case cases[] = {
      {"01/01/26", {1, 1, 1}},  // 0 days: today
      {"12/31/25", {0, 1, 1}},  // exactly 1 day ago
      {"12/26/25", {0, 1, 1}},  // 6 days
      {"12/25/25", {0, 0, 1}},  // exactly 7 days ago
      {"12/03/25", {0, 0, 1}},  // 29 days
      {"12/02/25", {0, 0, 0}},  // exactly 30 days ago
      {"01/02/26", {0, 0, 0}},  // after the run
      {"", {0, 0, 0}},          // no date
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bbs_builder::User user;
    user.first_logon_date = c.text;
    const stats::Glance glance = glance_of_one(user);
    EXPECT_EQ(c.within, glance.new_users);
  }
}

TEST(Glance, CountsTheCallersOfTheLastDays) {
  struct Case {
    std::int64_t seconds_ago;  // kNever: never called
    std::array<std::int64_t, 3> within;
  };
  constexpr std::int64_t kNever = kNow;
  const Case cases[] = {
      {0, {1, 1, 1}},
      {kDay - 1, {1, 1, 1}},
      {kDay, {0, 1, 1}},
      {7 * kDay - 1, {0, 1, 1}},
      {7 * kDay, {0, 0, 1}},
      {30 * kDay - 1, {0, 0, 1}},
      {30 * kDay, {0, 0, 0}},
      {-kDay, {1, 1, 1}},  // after the run: within the day, as "today"
      {kNever, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds_ago);
    bbs_builder::User user;
    user.last_logon_time = static_cast<std::uint32_t>(kNow - c.seconds_ago);
    const stats::Glance glance = glance_of_one(user);
    EXPECT_EQ(c.within, glance.callers);
  }
}

// A zone with daylight saving, as the C library reads TZ's rule: Berlin's
// clocks went from 02:00 CET to 03:00 CEST on Sunday 2026-03-29 and back
// from 03:00 to 02:00 on Sunday 2026-10-25.
TEST(Glance, CountsTheLastCallsLocalHourAndWeekdayOnDaylightSavingDays) {
  const std::optional<dates::TzRule> berlin =
      dates::parse_tz_rule("CET-1CEST,M3.5.0,M10.5.0/3");
  ASSERT_TRUE(berlin.has_value());
  struct Case {
    std::int64_t instant;
    int hour;
    std::string weekday;
  };
  const Case cases[] = {
      // 00:00 CET and 23:59 CEST on the day the clocks go forward.
      {dates::seconds_from_civil(2026, 3, 28, 23, 0, 0), 0, "Sunday"},
      {dates::seconds_from_civil(2026, 3, 29, 21, 59, 59), 23, "Sunday"},
      {dates::seconds_from_civil(2026, 3, 29, 22, 0, 0), 0, "Monday"},
      {dates::seconds_from_civil(2026, 3, 29, 0, 59, 59), 1, "Sunday"},
      {dates::seconds_from_civil(2026, 3, 29, 1, 0, 0), 3, "Sunday"},
      // 00:00 CEST and 23:59 CET on the day they go back.
      {dates::seconds_from_civil(2026, 10, 24, 22, 0, 0), 0, "Sunday"},
      {dates::seconds_from_civil(2026, 10, 24, 21, 59, 59), 23, "Saturday"},
      {dates::seconds_from_civil(2026, 10, 25, 22, 59, 59), 23, "Sunday"},
      {dates::seconds_from_civil(2026, 10, 25, 23, 0, 0), 0, "Monday"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instant);
    bbs_builder::User user;
    user.last_logon_time = static_cast<std::uint32_t>(c.instant);
    const stats::Glance glance =
        glance_of_one(user, berlin->utc_offset_at(c.instant));
    for (std::size_t hour = 0; hour < 24; ++hour) {
      EXPECT_EQ(static_cast<int>(hour) == c.hour ? 1 : 0,
                glance.last_call_hours[hour])
          << hour;
    }
    for (std::size_t day = 0; day < 7; ++day) {
      EXPECT_EQ(stats::kWeekdays[day].name == c.weekday ? 1 : 0,
                glance.last_call_weekdays[day])
          << stats::kWeekdays[day].name;
    }
  }
}

// Thursday 2026-01-01 23:30 UTC is Friday's first hour an hour east, and
// Thursday evening in New York; before 1970, the same.
TEST(Glance, TakesTheWeekdayOfTheZonesClockAcrossItsMidnight) {
  struct Case {
    std::int64_t instant;
    std::int64_t offset;
    int hour;
    int weekday;  // Monday 0
    std::int64_t year;
  };
  const std::int64_t thursday =
      dates::seconds_from_civil(2026, 1, 1, 23, 30, 0);
  const Case cases[] = {
      {thursday, 0, 23, 3, 2026},
      {thursday, 3600, 0, 4, 2026},
      {thursday, -5 * 3600, 18, 3, 2026},
      {thursday + 3600, -3600, 23, 3, 2026},
      {dates::seconds_from_civil(2026, 1, 4, 23, 59, 59), 0, 23, 6, 2026},
      {dates::seconds_from_civil(2026, 1, 4, 23, 59, 59), 1, 0, 0, 2026},
      {dates::seconds_from_civil(1969, 12, 31, 23, 0, 0), 0, 23, 2, 1969},
      {dates::seconds_from_civil(1969, 12, 31, 23, 0, 0), 3600, 0, 3, 1970},
      {dates::seconds_from_civil(2026, 12, 31, 23, 30, 0), 3600, 0, 4, 2027},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instant + c.offset);
    const stats::TimeOfWeek time = stats::time_of_week_at(c.instant, c.offset);
    EXPECT_EQ(c.hour, time.hour);
    EXPECT_EQ(c.weekday, time.weekday);
    const stats::LocalClock clock = stats::local_clock_at(c.instant, c.offset);
    EXPECT_EQ(c.hour, clock.hour);
    EXPECT_EQ(c.weekday, clock.weekday);
    EXPECT_EQ(c.year, clock.year);
  }
}

TEST(Glance, LeavesTheUsersWhoNeverCalledOutOfTheHoursAndWeekdays) {
  const stats::Glance glance = glance_of_one(bbs_builder::User{});
  for (const std::int64_t users : glance.last_call_hours) {
    EXPECT_EQ(0, users);
  }
  for (const std::int64_t users : glance.last_call_weekdays) {
    EXPECT_EQ(0, users);
  }
  EXPECT_EQ(0, sum(glance.callers));
  EXPECT_EQ(1, glance.never_called);
}

TEST(Glance, PutsTheLastCallInItsBand) {
  struct Case {
    std::int64_t seconds_ago;  // -1: never called
    int band;                  // index in kLastCallBands; -1: never
  };
  // An edge belongs to the later band: 604799 seconds is just short of 7 days and in band 1,
  // 604800 is 7 days and in band 2.
  const Case cases[] =
      {
          {0, 0},          {kDay - 1, 0},
          {kDay, 1},       {7 * kDay - 1, 1},
          {7 * kDay, 2},   {30 * kDay - 1, 2},
          {30 * kDay, 3},  {365 * kDay - 1, 3},
          {365 * kDay, 4}, {10000 * kDay, 4},
          {-kDay, 0},  // a call after now (the board's clock ran ahead)
          {-1, -1},
      };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds_ago);
    bbs_builder::User user;
    // Never called is stored as time 0. The test needs both fields negative for it, because the
    // call one day ahead also has a negative seconds_ago, but band 0.
    user.last_logon_time =
        c.seconds_ago < 0 && c.band < 0
            ? 0
            : static_cast<std::uint32_t>(kNow - c.seconds_ago);
    const stats::Glance glance = glance_of_one(user);
    for (std::size_t band = 0; band < stats::kLastCallBands.size(); ++band) {
      EXPECT_EQ(static_cast<int>(band) == c.band ? 1 : 0,
                glance.last_call[band])
          << stats::kLastCallBands[band].label;
    }
    EXPECT_EQ(c.band < 0 ? 1 : 0, glance.never_called);
  }
}

TEST(Glance, PutsTheRawModemSpeedInItsBand) {
  struct Case {
    std::uint16_t speed;
    std::size_t band;
  };
  // Here an edge belongs to the slower band: 2400 is in band 0, 2401 in band 1. The speed must not
  // be cut to four fifths first: 9601 would become 7680.8 and land in band 1, not 2.
  const Case cases[] = {
      {0, 0},     {300, 0},   {2400, 0},  {2401, 1},  {9600, 1},  {9601, 2},
      {14400, 2}, {28800, 3}, {31200, 4}, {33600, 4}, {33601, 5}, {64000, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    bbs_builder::User user;
    user.modem_speed = c.speed;
    const stats::Glance glance = glance_of_one(user);
    for (std::size_t band = 0; band < stats::kSpeedBands.size(); ++band) {
      EXPECT_EQ(band == c.band ? 1 : 0, glance.speeds[band])
          << stats::kSpeedBands[band].label;
    }
  }
}

}  // namespace
