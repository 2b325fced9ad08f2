// The board at a glance: which bucket each user falls in, at the buckets'
// edges too.
#include "stats/glance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bbs_builder.h"
#include "dates/date_text.h"
#include "stats/quantities.h"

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

// One user counted in as the scan counts it: the date its text names, and
// the report's day count since its last call.
stats::Glance glance_of_one(const bbs_builder::User& user) {
  const bbsfiles::UserRecord record = record_of(user);
  const double days_since_last_logon = stats::user_values(
      record, 0, kNow)[stats::index_of(stats::Quantity::kDaysSinceLastLogon)];
  // Each case gets a fresh glance, so a count is 1 where the user fell and 0 elsewhere.
  stats::Glance glance;
  glance.take_in(record, dates::parse_date_text(record.first_logon_date.view()),
                 days_since_last_logon);
  return glance;
}

TEST(Glance, CountsEachFirstLogonYearItsTextNames) {
  struct Case {
    std::string text;
    int year;  // 0: no year
  };
  // 1969 and 2068 are the two ends of the two-digit year window. In 1/1/1999 the year is read from
  // the seventh character on, so 99 gives 1999; 01/15/1995 has ten characters and names no year.
  const Case cases[] = {
      {"01/15/95", 1995},
      {"12/31/69", 1969},
      {"01/01/68", 2068},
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
    // The sum over the years catches a user counted in a second year as well, which a look at one
    // slot would miss.
    std::int64_t in_years = 0;
    for (const std::int64_t users : glance.first_logon_years) {
      in_years += users;
    }
    // The case without a year must not reach the lookup below: 0 minus kFirstYear would turn into
    // a huge index.
    if (c.year == 0) {
      EXPECT_EQ(0, in_years);
      EXPECT_EQ(1, glance.first_logon_unknown);
    } else {
      EXPECT_EQ(1, in_years);
      EXPECT_EQ(1, glance.first_logon_years[static_cast<std::size_t>(
                       c.year - stats::kFirstYear)]);
      EXPECT_EQ(0, glance.first_logon_unknown);
    }
  }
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
