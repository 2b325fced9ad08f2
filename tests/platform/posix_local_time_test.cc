// Local midnight of first-logon dates by the POSIX platform, which leaves
// the zone's rules to mktime(): real zones, rule strings and TZ unset.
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

#include "dates/date_text.h"
#include "dates/first_logon.h"
#include "platform/posix_platform.h"
#include "support/fake_time.h"
#include "support/scoped_time_zone.h"

namespace {

using dates::date_text_to_time;
using dates::parse_date_text;
using testing_support::FixedOffsetLocalTime;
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

// mktime() of local midnight, worked out here rather than by the platform.
std::int64_t mktime_of(const dates::CalendarDate& date) {
  std::tm fields{};
  fields.tm_year = date.year - 1900;
  fields.tm_mon = date.month - 1;
  fields.tm_mday = date.day;
  fields.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&fields));
}

// The local date and time of `instant`, as "YYYY-MM-DD HH:MM:SS".
std::string local_time_text(std::int64_t instant) {
  const std::time_t t = static_cast<std::time_t>(instant);
  std::tm fields{};
  if (localtime_r(&t, &fields) == nullptr) {
    return "<no local time>";
  }
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields);
  return text;
}

TEST(DateTextToTime, GivesZeroForTextsThatAreNotEightCharacters) {
  // In Berlin 1970-01-01 local midnight is not 0: the 0 can only come from
  // the length rule.
  const ScopedTimeZone zone("Europe/Berlin");
  const platform::PosixLocalTime midnight;
  const std::string cases[] = {"",          "1/5/95",     "01/05/9",
                               "01/05/950", "01/05/1995", "01/01/70\n"};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(0, date_text_to_time(text, midnight));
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
    const platform::PosixLocalTime clock;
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
    const platform::PosixLocalTime clock;
    EXPECT_EQ(c.expected, date_text_to_time(c.text, clock));
  }
}

// Eight-character texts of every shape: numbers from -9 to 99 with and
// without leading zeros, and some that are no date at all.
std::vector<std::string> eight_character_texts() {
  std::vector<std::string> texts = {
      "99999999", "00000000", "        ", "--------", "+9999999", "-9/-9/-9",
      "9/99/-99", "12345678", " 1/05/95", "01-05-95", "1/1/1999", "ab/cd/ef"};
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

// The fixed-offset zone's midnights are worked out from the calendar in
// date_text_test.cc; in UTC, mktime() must give the same.
TEST(DateTextToTime,
     MktimeInUtcAgreesWithTheFixedOffsetZoneOnAnyEightCharacters) {
  const FixedOffsetLocalTime fake_clock(0);
  const ScopedTimeZone zone("UTC");
  const platform::PosixLocalTime posix_clock;
  for (const std::string& text : eight_character_texts()) {
    ASSERT_EQ(8u, text.size()) << text;
    ASSERT_EQ(date_text_to_time(text, fake_clock),
              date_text_to_time(text, posix_clock))
        << "text \"" << text << "\"";
  }
}

TEST(DateTextToTime, PlatformMidnightIsMktimesInZonesWithDaylightSaving) {
  const std::string zones[] = {"America/New_York", "Europe/Berlin",
                               "Australia/Sydney"};
  const std::vector<std::string> texts = eight_character_texts();
  for (const std::string& name : zones) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(zone_is_installed(name)) << "tzdata is missing";
    const ScopedTimeZone zone(name);
    const platform::PosixLocalTime clock;
    for (const std::string& text : texts) {
      ASSERT_EQ(mktime_of(*parse_date_text(text)),
                date_text_to_time(text, clock))
          << "text \"" << text << "\"";
    }
  }
}

// Rule strings as well as zone files: a daylight-saving spell of two days
// (days 60 to 62 of 1995, 1 and 3 March, from 12:00 to 06:00) whose offsets
// are not whole hours. Each day's midnight is mktime()'s and falls at
// 00:00:00 local time on that day.
TEST(DateTextToTime, FollowsARuleStringWithAShortDaylightSavingSpell) {
  const ScopedTimeZone zone("AAA-3:04:33BBB-9:04:33,J60/12,J62/6");
  const platform::PosixLocalTime midnight;
  const struct {
    std::string text;
    std::string local;
  } cases[] = {
      {"02/28/95", "1995-02-28 00:00:00"}, {"03/01/95", "1995-03-01 00:00:00"},
      {"03/02/95", "1995-03-02 00:00:00"}, {"03/03/95", "1995-03-03 00:00:00"},
      {"03/04/95", "1995-03-04 00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::int64_t time = date_text_to_time(c.text, midnight);
    EXPECT_EQ(mktime_of(*parse_date_text(c.text)), time);
    EXPECT_EQ(c.local, local_time_text(time));
  }
  // 03/02/95 lies inside the spell: its midnight is 9:04:33 ahead of UTC.
  EXPECT_EQ(794102400 - (9 * 3600 + 4 * 60 + 33),
            date_text_to_time("03/02/95", midnight));
}

TEST(ReadTimeZoneFile, ReadsZoneFilesAndNotRuleStrings) {
  const struct {
    std::string tz;
    bool is_file;
  } cases[] = {
      {"Europe/Berlin", true},
      {":Europe/Berlin", true},
      {"/usr/share/zoneinfo/America/New_York", true},
      {":/usr/share/zoneinfo/UTC", true},
      {"EST5EDT,M3.2.0,M11.1.0", false},
      {"AAA-3:04:33BBB-9:04:33,J60/12,J62/6", false},
      {"XYZ-05:30:00", false},
      {"No/Such_Zone", false},
      {"/usr/share/zoneinfo", false},           // a folder
      {"/usr/share/zoneinfo/zone.tab", false},  // not a zone file
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    const ScopedTimeZone zone(c.tz);
    EXPECT_EQ(c.is_file, platform::read_time_zone_file().has_value());
  }
}

// With TZ unset the C library takes /etc/localtime, and so does the reader:
// its midnights are mktime()'s, and TZ stays unset.
TEST(ReadTimeZoneFile, ReadsTheSystemZoneWhenTzIsUnset) {
  const ScopedTimeZone restore("UTC");  // puts back the suite's TZ at the end
  struct stat info;
  if (stat("/etc/localtime", &info) != 0) {
    GTEST_SKIP() << "no /etc/localtime";
  }
  unsetenv("TZ");
  tzset();
  const std::optional<dates::ZoneRules> rules = platform::read_time_zone_file();
  ASSERT_TRUE(rules.has_value());
  const platform::PosixLocalTime local_time;
  EXPECT_EQ(nullptr, std::getenv("TZ"));
  for (const char* text : {"01/01/70", "03/31/24", "10/27/24", "07/04/95",
                           "12/31/99", "06/30/60"}) {
    SCOPED_TRACE(text);
    const dates::CalendarDate date = *parse_date_text(text);
    EXPECT_EQ(mktime_of(date), rules->midnight(date));
    EXPECT_EQ(mktime_of(date), local_time.midnight(date));
  }
}

}  // namespace
