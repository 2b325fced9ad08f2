// The first-logon date text: how its numbers are read, the two-digit year
// window, and local midnight in real time zones.
#include "stats/date_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix_platform.h"
#include "support/fake_platform.h"
#include "support/scoped_time_zone.h"

namespace {

using stats::date_text_to_time;
using stats::parse_date_text;
using testing_support::FakeClock;

using testing_support::ScopedTimeZone;

// MM/DD/YY with leading zeros.
std::string date_text(int month, int day, int year) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, year);
  return text;
}

// An unknown zone name silently means UTC, which would make the zone tests
// pass or fail for the wrong reason.
bool zone_is_installed(const std::string& zone) {
  struct stat info;
  return stat(("/usr/share/zoneinfo/" + zone).c_str(), &info) == 0;
}

TEST(ParseDateText, ReadsTheNumbersThatStartAtCharactersZeroThreeAndSix) {
  struct Case {
    std::string text;
    int year;
    int month;
    int day;
  };
  const Case cases[] = {
      {"01/05/95", 1995, 1, 5},
      {" 1/05/95", 1995, 1, 5},  // a blank for the leading zero
      {"01- 5-95", 1995, 1, 5},  // separators are not looked at
      {"12/31/99", 1999, 12, 31},
      {"01/01/00", 2000, 1, 1},
      {"06/15/68", 2068, 6, 15},  // last year of the 2000s window
      {"06/15/69", 1969, 6, 15},  // first year of the 1900s window
      {"01/01/70", 1970, 1, 1},
      {"1/1/1999", 1999, 1, 0},  // day read at '/' gives 0
      {"1/05/95 ", 2005, 1, 5},  // day at "5/95 ", year at "5 "
      {"ab/cd/ef", 2000, 0, 0},  // no digits give 0
      {"- /+ /- ", 2000, 0, 0},  // a sign without digits gives 0
      {"-1/-1/-1", 1999, -1, -1},
      {"+2/+3/+4", 2004, 2, 3},
      {"\t3/\v4/\f5", 2005, 3, 4},  // all C white space is skipped
      {"\n3/\r4/ 5", 2005, 3, 4},
      {"13/40/95", 1995, 13, 40},
      {"99999999", 1999, 99999999, 99999},  // each number runs to the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<stats::CalendarDate> date = parse_date_text(c.text);
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(c.year, date->year);
    EXPECT_EQ(c.month, date->month);
    EXPECT_EQ(c.day, date->day);
  }
}

TEST(ParseDateText, RejectsTextsThatAreNotEightCharacters) {
  // A clock whose midnights are never 0, and a zone where 1970-01-01 local
  // midnight is not 0 either: the 0 can only come from the length rule.
  const FakeClock fake_clock(0, 3600);
  const ScopedTimeZone zone("Europe/Berlin");
  const platform::PosixClock posix_clock;
  const std::string cases[] = {"",          "1/5/95",     "01/05/9",
                               "01/05/950", "01/05/1995", "01/01/70\n"};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_date_text(text).has_value());
    EXPECT_EQ(0, date_text_to_time(text, fake_clock));
    EXPECT_EQ(0, date_text_to_time(text, posix_clock));
  }
}

TEST(DateTextToTime, GivesMidnightUtcNormalisingFieldsLikeMktime) {
  struct Case {
    std::string text;
    std::int64_t expected;  // seconds, worked out from the calendar
  };
  const Case cases[] = {
      {"01/01/70", 0},         {"12/31/99", 946598400},
      {"01/01/00", 946684800},  // 00 is 2000
      {"01/05/95", 789264000}, {" 1/05/95", 789264000},
      {"01-05-95", 789264000}, {"07/04/95", 804816000},
      {"01/00/95", 788832000},  // day 0: 1994-12-31
      {"01/40/95", 792288000},  // 1995-02-09
      {"00/10/95", 787017600},  // month 0: 1994-12-10
      {"13/01/95", 820454400},  // month 13: 1996-01-01
      {"03/00/00", 951782400},  // 2000-02-29
      {"1/1/1999", 915062400},  // 1998-12-31
      {"-1/-1/-1", 909705600},  // 1998-10-30
      {"ab/cd/ef", 943920000},  // 1999-11-30
  };
  const FakeClock fake_clock(0, 0);
  const ScopedTimeZone zone("UTC");
  const platform::PosixClock posix_clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.expected, date_text_to_time(c.text, fake_clock));
    EXPECT_EQ(c.expected, date_text_to_time(c.text, posix_clock));
  }
}

TEST(DateTextToTime, DaysLastADayExceptAcrossDaylightSavingChanges) {
  struct Case {
    std::string zone;
    int year;                                     // the two digits
    std::map<std::string, std::int64_t> changes;  // the day, its seconds
  };
  const Case cases[] = {
      {"UTC", 24, {}},
      {"America/New_York", 24, {{"03/10/24", 82800}, {"11/03/24", 90000}}},
      {"America/New_York", 95, {{"04/02/95", 82800}, {"10/29/95", 90000}}},
      {"Europe/Berlin", 24, {{"03/31/24", 82800}, {"10/27/24", 90000}}},
      {"Australia/Sydney", 24, {{"04/07/24", 90000}, {"10/06/24", 82800}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone + " " + std::to_string(c.year));
    ASSERT_TRUE(zone_is_installed(c.zone)) << "tzdata is missing";
    const ScopedTimeZone zone(c.zone);
    const platform::PosixClock clock;  // takes the zone's rules from here on
    const int february = c.year % 4 == 0 ? 29 : 28;
    const int month_days[] = {31, february, 31, 30, 31, 30,
                              31, 31,       30, 31, 30, 31};
    std::map<std::string, std::int64_t> changes;
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= month_days[month - 1]; ++day) {
        const bool last_of_month = day == month_days[month - 1];
        const std::string text = date_text(month, day, c.year);
        const std::string next =
            !last_of_month ? date_text(month, day + 1, c.year)
            : month < 12   ? date_text(month + 1, 1, c.year)
                           : date_text(1, 1, (c.year + 1) % 100);
        const std::int64_t seconds =
            date_text_to_time(next, clock) - date_text_to_time(text, clock);
        if (seconds != 86400) {
          changes[text] = seconds;
        }
      }
    }
    EXPECT_EQ(c.changes, changes);
  }
}

TEST(DateTextToTime, GivesLocalMidnightInRealZones) {
  struct Case {
    std::string zone;
    std::string text;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"America/New_York", "01/01/70", 18000},
      {"Europe/Berlin", "01/01/70", -3600},
      {"Australia/Sydney", "01/01/70", -36000},
      {"America/New_York", "07/04/95", 804830400},  // summer time
      {"Europe/Berlin", "07/04/95", 804808800},
      {"Australia/Sydney", "07/04/95", 804780000},  // winter there
      {"Australia/Sydney", "01/05/95", 789224400},  // summer there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone + " " + c.text);
    ASSERT_TRUE(zone_is_installed(c.zone)) << "tzdata is missing";
    const ScopedTimeZone zone(c.zone);
    const platform::PosixClock clock;
    EXPECT_EQ(c.expected, date_text_to_time(c.text, clock));
  }
}

// Eight-character texts of every shape: numbers from -9 to 99 with and
// without leading zeros, and some that are no date at all.
std::vector<std::string> eight_character_texts() {
  std::vector<std::string> texts = {"99999999", "00000000", "        ",
                                    "--------", "+9999999", "-9/-9/-9",
                                    "9/99/-99", "12345678"};
  const int years[] = {-9, 0, 5, 68, 69, 99};
  for (int month = -9; month <= 99; ++month) {
    for (int day = -9; day <= 99; ++day) {
      for (const int year : years) {
        char text[40];
        std::snprintf(text, sizeof text, "%2d/%2d/%2d", month, day, year);
        texts.push_back(text);
        if (month >= 0 && day >= 0 && year >= 0) {
          texts.push_back(date_text(month, day, year));
        }
      }
    }
  }
  return texts;
}

TEST(DateTextToTime, PosixClockInUtcAgreesWithFakeClockOnAnyEightCharacters) {
  const FakeClock fake_clock(0, 0);
  const ScopedTimeZone zone("UTC");
  const platform::PosixClock posix_clock;
  for (const std::string& text : eight_character_texts()) {
    ASSERT_EQ(8u, text.size()) << text;
    ASSERT_EQ(date_text_to_time(text, fake_clock),
              date_text_to_time(text, posix_clock))
        << "text \"" << text << "\"";
  }
}

TEST(DateTextToTime, PosixClockAgreesWithMktimeInZonesWithDaylightSaving) {
  const std::string zones[] = {"America/New_York", "Europe/Berlin",
                               "Australia/Sydney"};
  const std::vector<std::string> texts = eight_character_texts();
  for (const std::string& name : zones) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(zone_is_installed(name)) << "tzdata is missing";
    const ScopedTimeZone zone(name);
    const platform::PosixClock clock;
    for (const std::string& text : texts) {
      const stats::CalendarDate date = *parse_date_text(text);
      std::tm fields{};
      fields.tm_year = date.year - 1900;
      fields.tm_mon = date.month - 1;
      fields.tm_mday = date.day;
      fields.tm_isdst = -1;
      ASSERT_EQ(static_cast<std::int64_t>(std::mktime(&fields)),
                date_text_to_time(text, clock))
          << "text \"" << text << "\"";
    }
  }
}

}  // namespace
