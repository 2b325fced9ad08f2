// The first-logon date text: how its numbers are read, the two-digit year
// window, and mktime()'s normalisation of its fields into local midnight,
// with a fixed-offset zone. Pure functions of values: built for every
// platform.
#include "dates/date_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "dates/first_logon.h"
#include "support/fake_time.h"

namespace {

using dates::date_text_to_time;
using dates::parse_date_text;
using testing_support::FixedOffsetLocalTime;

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
    const std::optional<dates::CalendarDate> date = parse_date_text(c.text);
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(c.year, date->year);
    EXPECT_EQ(c.month, date->month);
    EXPECT_EQ(c.day, date->day);
  }
}

// Texts of three digit pairs are read by a shortcut; every text, shortcut or
// not, must read as strtol() reads its three numbers.
TEST(ParseDateText, AgreesWithStrtolOnEveryMixOfDigitsAndSeparators) {
  const char kChars[] = {'0', '7', ' ', '-', '/'};
  constexpr std::size_t kCount = sizeof kChars;
  std::size_t texts = 1;
  for (int i = 0; i < 8; ++i) {
    texts *= kCount;
  }
  std::string text(8, ' ');
  for (std::size_t n = 0; n < texts; ++n) {
    for (std::size_t i = 0, rest = n; i < 8; ++i, rest /= kCount) {
      text[i] = kChars[rest % kCount];
    }
    const long year = std::strtol(text.c_str() + 6, nullptr, 10);
    const std::optional<dates::CalendarDate> date = parse_date_text(text);
    ASSERT_TRUE(date.has_value()) << text;
    ASSERT_EQ(std::strtol(text.c_str(), nullptr, 10), date->month) << text;
    ASSERT_EQ(std::strtol(text.c_str() + 3, nullptr, 10), date->day) << text;
    ASSERT_EQ((year < 69 ? 2000 : 1900) + year, date->year) << text;
  }
}

TEST(ParseDateText, RejectsTextsThatAreNotEightCharacters) {
  // A zone whose midnights are never 0: the 0 can only come from the length
  // rule.
  const FixedOffsetLocalTime midnight(3600);
  const std::string cases[] = {"",          "1/5/95",     "01/05/9",
                               "01/05/950", "01/05/1995", "01/01/70\n"};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_date_text(text).has_value());
    EXPECT_EQ(0, date_text_to_time(text, midnight));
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
  const FixedOffsetLocalTime midnight(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.expected, date_text_to_time(c.text, midnight));
  }
}

}  // namespace
