// The local-midnight cache against mktime() itself, day by day, in zones
// whose histories hold every kind of offset change.
#include "platform/local_time_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dates/civil_date.h"
#include "platform/posix_platform.h"
#include "support/scoped_time_zone.h"

namespace platform {
namespace {

using dates::civil_from_days;
using dates::CivilDate;
using dates::days_from_civil;
using testing_support::ScopedTimeZone;

// Named zones from the system's zone database, and rule strings.
const char* const kZones[] = {
    "UTC",
    "Europe/Berlin",
    "Europe/London",  // double summer time in the 1940s
    "Europe/Dublin",  // negative daylight saving
    "Europe/Moscow",  // many changes of standard offset
    "America/New_York",
    "America/St_Johns",   // half-hour offset
    "America/Sao_Paulo",  // changes at midnight
    "America/Noronha",    // a spell of a week in 2000
    "America/Santiago",   // changes at midnight, southern hemisphere
    "America/Havana",     // changes at midnight
    "America/Nuuk",
    "Asia/Beirut",  // changes at midnight
    "Asia/Gaza",    // spells of a week, changes at midnight
    "Asia/Tehran",
    "Asia/Kolkata",
    "Africa/Casablanca",  // daylight saving suspended for Ramadan
    "Africa/Cairo",
    "Australia/Lord_Howe",  // half-hour daylight saving
    "Antarctica/Troll",     // two-hour daylight saving
    "Pacific/Apia",         // skipped a whole day in 2011
    "Pacific/Kwajalein",    // lived a day twice in 1993
    "Pacific/Chatham",
    "right/Europe/Paris",  // counts leap seconds
    "EST5EDT,M3.2.0,M11.1.0",
    "AAA3BBB,M10.1.0/0,M3.3.0/0",  // changes at midnight by rule
    "XYZ-05:30:00",
};

bool zone_installed(const std::string& zone) {
  return zone.find_first_of(",:0123456789") != std::string::npos ||
         zone == "UTC" ||
         std::filesystem::exists("/usr/share/zoneinfo/" + zone);
}

using Date = dates::CalendarDate;

// Every day of the years given, plus dates that need normalising. The years
// a two-digit date can name are 1969 to 2068.
std::vector<Date> dates(int first_year = 1968, int last_year = 2070) {
  std::vector<Date> all;
  for (std::int64_t d = days_from_civil(first_year, 1, 1);
       d <= days_from_civil(last_year, 12, 31); ++d) {
    const CivilDate c = civil_from_days(d);
    all.push_back({static_cast<int>(c.year), c.month, c.day});
  }
  for (const Date odd : {Date{1999, 0, 1}, Date{1999, 13, 1}, Date{2000, 3, 0},
                         Date{2000, 2, 40}, Date{1970, -5, -3},
                         Date{2030, 25, 99}, Date{1900, 1, 1}, Date{2200, 1, 1},
                         Date{1000000, 1, 1}, Date{1998, 99999999, 1}}) {
    all.push_back(odd);
  }
  return all;
}

void expect_same_as_mktime(const std::vector<Date>& order,
                           LocalMidnightCache& cache, int& mismatches) {
  for (const Date& date : order) {
    const std::int64_t expected = MktimeLocalTime().midnight(date);
    const std::int64_t actual = cache.midnight(date);
    if (actual != expected && ++mismatches <= 5) {
      ADD_FAILURE() << date.year << "-" << date.month << "-" << date.day
                    << ": cache " << actual << ", mktime " << expected;
    }
  }
}

TEST(LocalMidnightCache, AgreesWithMktimeOnEveryDayInManyZones) {
  const std::vector<Date> in_order = dates();
  std::vector<Date> shuffled = in_order;  // the order users come in is any
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(1969));
  for (const std::string zone : kZones) {
    SCOPED_TRACE(zone);
    ASSERT_TRUE(zone_installed(zone)) << "install the tzdata package";
    const ScopedTimeZone setting(zone);
    for (const std::vector<Date>* order :
         {&in_order, &std::as_const(shuffled)}) {
      const MktimeLocalTime mktime;
      LocalMidnightCache cache(mktime);
      int mismatches = 0;
      expect_same_as_mktime(*order, cache, mismatches);
      // The point of the cache: nearly every day by arithmetic.
      EXPECT_GT(cache.arithmetic_answers(), order->size() * 9 / 10);
    }
  }
}

// Every zone of the system's database, every day from 1900 to 2100: too slow
// for every run, so only when VAVUVEVE_ALL_ZONES is set.
TEST(LocalMidnightCache, AgreesWithMktimeInEveryInstalledZone) {
  if (std::getenv("VAVUVEVE_ALL_ZONES") == nullptr) {
    GTEST_SKIP() << "set VAVUVEVE_ALL_ZONES=1 to check every installed zone";
  }
  const std::vector<Date> in_order = dates(1900, 2100);
  int zones = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator("/usr/share/zoneinfo")) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file() || path.find(".tab") != std::string::npos ||
        path.find("/posix/") != std::string::npos) {
      continue;
    }
    const std::string zone =
        path.substr(std::string("/usr/share/zoneinfo/").size());
    SCOPED_TRACE(zone);
    const ScopedTimeZone setting(zone);
    const MktimeLocalTime mktime;
    LocalMidnightCache cache(mktime);
    int mismatches = 0;
    expect_same_as_mktime(in_order, cache, mismatches);
    ++zones;
  }
  std::printf("compared %zu dates in each of %d zones\n", in_order.size(),
              zones);
}

}  // namespace
}  // namespace platform
