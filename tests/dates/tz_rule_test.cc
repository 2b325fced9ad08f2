// POSIX TZ rule strings as a zone file's footer gives them: what the reader
// takes and refuses, and the offset at instants either side of each change,
// the instants worked out by hand from the calendar. Pure: built for every
// platform.
#include "dates/tz_rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using dates::parse_tz_rule;
using dates::TzRule;

TEST(ParseTzRule, RefusesWhatItDoesNotKnowToTheEnd) {
  const std::string refused[] = {
      "",
      "CE-1",                          // a name of two letters
      "CET",                           // no offset
      "CET-1CEST",                     // daylight saving without its changes
      "CET-1CEST,M3.5.0",              // one change only
      "CET-1CEST,M3.5.0,M10.5.0/3x",   // something after
      "CET-1CEST,M13.5.0,M10.5.0",     // month 13
      "CET-1CEST,M3.6.0,M10.5.0",      // week 6
      "CET-1CEST,M3.5.7,M10.5.0",      // weekday 7
      "CET-1CEST,J0,J300",             // Jn counts from 1
      "CET-1CEST,366,300",             // n runs to 365
      "CET-25",                        // an offset beyond 24 hours
      "CET-1:60",                      // 60 minutes
      "CET-1CEST,M3.5.0/168,M10.5.0",  // a change beyond 167 hours
      "<+05>-5:",                      // a colon without minutes
      "<+5>-5",                        // a quoted name of two characters
      "<+0545-5:45",                   // unclosed
  };
  for (const std::string& text : refused) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_tz_rule(text).has_value());
  }
}

TEST(ParseTzRule, ReadsOffsetsEastOfUtc) {
  const struct {
    std::string text;
    std::int64_t standard;
    std::optional<std::int64_t> daylight;
  } cases[] = {
      {"UTC0", 0, std::nullopt},
      {"EST5", -5 * 3600, std::nullopt},
      {"<+0545>-5:45", 5 * 3600 + 45 * 60, std::nullopt},
      {"<-03>+3", -3 * 3600, std::nullopt},
      {"AAA-3:04:33BBB-9:04:33,J60/12,J62/6", 11073, 32673},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 3600, 7200},  // one hour on by itself
      {"IST-2IDT,M3.4.4/26,M10.5.0", 7200, 10800},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", -7200, -3600},
      {"XXX-24YYY-24:59:59,J1,J2", 86400, 89999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<TzRule> rule = parse_tz_rule(c.text);
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(c.standard, rule->standard_offset);
    ASSERT_EQ(c.daylight.has_value(), rule->daylight.has_value());
    if (c.daylight) {
      EXPECT_EQ(*c.daylight, rule->daylight->offset);
    }
  }
}

// Each change's instant (UTC), with the offset before and from it on.
struct Change {
  std::string text;
  std::int64_t instant;
  std::int64_t before;
  std::int64_t after;
};

TEST(TzRule, ChangesWhereTheRuleSays) {
  const Change cases[] = {
      // Last Sundays of March and October 2040 (the 25th and the 28th),
      // 01:00 UTC both.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2216250000, 3600, 7200},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2234998800, 7200, 3600},
      // Second Sunday of March (the 11th), first of November (the 4th),
      // at 02:00 local.
      {"EST5EDT,M3.2.0,M11.1.0", 2215062000, -18000, -14400},
      {"EST5EDT,M3.2.0,M11.1.0", 2235621600, -14400, -18000},
      // Southern: on from the first Sunday of October, off from the first
      // of April, 03:00 daylight-saving time.
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", 2233152000, 36000, 39600},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", 2216822400, 39600, 36000},
      // J60 is March 1st in a leap year too; n59 is February 29th then.
      {"XXX3YYY,J60,J300", 2214190800, -10800, -7200},
      {"XXX3YYY,J60,J300", 2245726800, -10800, -7200},  // 2041
      {"XXX3YYY,J60,J300", 2234923200, -7200, -10800},  // 2040-10-27
      {"XXX3YYY,59,299", 2214104400, -10800, -7200},    // 2040-02-29
      {"XXX3YYY,59,299", 2245726800, -10800, -7200},    // 2041-03-01
      // At -1:00 on the last Sunday of March (23:00 the day before), and
      // at 25:00 on the last Sunday of October (01:00 the Monday).
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/25", 2216250000, -7200, -3600},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/25", 2235088800, -3600, -7200},
  };
  for (const Change& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.instant));
    const std::optional<TzRule> rule = parse_tz_rule(c.text);
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(c.before, rule->utc_offset_at(c.instant - 1));
    EXPECT_EQ(c.after, rule->utc_offset_at(c.instant));
    dates::ChangeInstants changes;
    rule->add_changes(c.instant - 86400, c.instant + 86400, changes);
    const std::vector<std::int64_t> found(
        changes.at.begin(),
        changes.at.begin() + static_cast<std::ptrdiff_t>(changes.count));
    EXPECT_NE(std::find(found.begin(), found.end(), c.instant), found.end());
  }
}

TEST(TzRule, WeekFiveIsTheMonthsLastSuchWeekday) {
  // February 2032 has five Sundays, the last on the 29th (UTC midnight
  // 1961625600); 2040's last is the 26th (2213827200).
  const std::optional<TzRule> rule = parse_tz_rule("UTC0XXX,M2.5.0/0,M12.1.0");
  ASSERT_TRUE(rule.has_value());
  EXPECT_EQ(0, rule->utc_offset_at(1961625600 - 1));
  EXPECT_EQ(3600, rule->utc_offset_at(1961625600));
  EXPECT_EQ(0, rule->utc_offset_at(2213827200 - 1));
  EXPECT_EQ(3600, rule->utc_offset_at(2213827200));
}

TEST(TzRule, TakesEachYearsChangesInItsYearInUtc) {
  // The GNU C library counts the days of every year up to 1970 from
  // 1970-01-01, so that in July 1960 (-299894400) the rule's daylight
  // saving of 1960 has not begun: localtime() says EST there.
  const std::optional<TzRule> rule = parse_tz_rule("EST5EDT,M3.2.0,M11.1.0");
  ASSERT_TRUE(rule.has_value());
  EXPECT_EQ(-18000, rule->utc_offset_at(-299894400));
  EXPECT_EQ(-14400, rule->utc_offset_at(2224713600));  // July 2040
}

}  // namespace
