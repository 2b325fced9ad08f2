// The zone file's reader against the C library itself: every day from 1900
// to 2100 and sample days far beyond, midnight against mktime() and offsets
// against localtime_r(), in zones whose histories hold every kind of change;
// and which file TZ names.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dates/civil_date.h"
#include "dates/zone_file.h"
#include "platform/posix_platform.h"
#include "support/scoped_time_zone.h"

namespace platform {
namespace {

using dates::CalendarDate;
using dates::civil_from_days;
using dates::CivilDate;
using dates::days_from_civil;
using testing_support::ScopedTimeZone;

constexpr const char* kZoneFolder = "/usr/share/zoneinfo";

bool zone_installed(const std::string& zone) {
  return std::filesystem::is_regular_file(std::string(kZoneFolder) + "/" +
                                          zone);
}

bool starts_as_a_zone_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return false;
  }
  char magic[4] = {};
  const bool is_tzif =
      std::fread(magic, 1, 4, file) == 4 && std::string(magic, 4) == "TZif";
  std::fclose(file);
  return is_tzif;
}

CalendarDate date_of(std::int64_t days) {
  const CivilDate c = civil_from_days(days);
  return {static_cast<int>(c.year), c.month, c.day};
}

// Every day from 1900 to 2100, every 7th day to 2400, every 61st from 2900
// to 3000, and dates whose fields need carrying over.
std::vector<CalendarDate> sample_dates() {
  std::vector<CalendarDate> dates;
  const std::int64_t last_daily = days_from_civil(2100, 12, 31);
  for (std::int64_t d = days_from_civil(1900, 1, 1); d <= last_daily; ++d) {
    dates.push_back(date_of(d));
  }
  for (std::int64_t d = last_daily + 1; d <= days_from_civil(2400, 12, 31);
       d += 7) {
    dates.push_back(date_of(d));
  }
  for (std::int64_t d = days_from_civil(2900, 1, 1);
       d <= days_from_civil(3000, 12, 31); d += 61) {
    dates.push_back(date_of(d));
  }
  for (const CalendarDate odd :
       {CalendarDate{1999, 0, 1}, CalendarDate{1999, 13, 1},
        CalendarDate{2000, 3, 0}, CalendarDate{2000, 2, 40},
        CalendarDate{1970, -5, -3}, CalendarDate{2030, 25, 99},
        CalendarDate{1998, 99999999, 1}, CalendarDate{1000000, 1, 1}}) {
    dates.push_back(odd);
  }
  return dates;
}

struct Comparison {
  int mismatches = 0;
  std::size_t left_to_mktime = 0;  // midnights the reader did not answer
};

void note_mismatch(Comparison& comparison, const std::string& what) {
  if (++comparison.mismatches <= 5) {
    ADD_FAILURE() << what;
  }
}

std::string date_name(const CalendarDate& date) {
  return std::to_string(date.year) + "-" + std::to_string(date.month) + "-" +
         std::to_string(date.day);
}

// The reader's midnight, when it gives one, and the platform's always, are
// mktime()'s; the offsets at midnight, a second before and at noon are
// localtime_r()'s (MktimeLocalTime asks the C library alone).
void compare_date(const dates::ZoneRules& rules, const PosixLocalTime& local,
                  const CalendarDate& date, Comparison& comparison) {
  const MktimeLocalTime c_library;
  const std::int64_t expected = c_library.midnight(date);
  const std::optional<std::int64_t> read = rules.midnight(date);
  if (!read) {
    ++comparison.left_to_mktime;
  } else if (*read != expected) {
    note_mismatch(comparison, date_name(date) + ": reader " +
                                  std::to_string(*read) + ", mktime " +
                                  std::to_string(expected));
  }
  if (local.midnight(date) != expected) {
    note_mismatch(comparison, date_name(date) + ": platform differs");
  }
  for (const std::int64_t instant :
       {expected - 1, expected, expected + 43200}) {
    const std::optional<std::int64_t> offset = c_library.utc_offset_at(instant);
    if (offset != local.utc_offset_at(instant) ||
        (rules.utc_offset_at(instant) &&
         offset != rules.utc_offset_at(instant))) {
      note_mismatch(comparison, "offset at " + std::to_string(instant));
    }
  }
}

// Compares the zone TZ now names; returns what was left to mktime().
Comparison compare_with_c_library(const std::vector<CalendarDate>& dates) {
  Comparison comparison;
  const std::optional<dates::ZoneRules> rules = read_time_zone_file();
  if (!rules) {
    ADD_FAILURE() << "the zone file was not read";
    return comparison;
  }
  const PosixLocalTime local;
  for (const CalendarDate& date : dates) {
    compare_date(*rules, local, date, comparison);
  }
  return comparison;
}

TEST(ZoneFileReader, AgreesWithTheCLibraryInZonesOfEveryKind) {
  const char* const zones[] = {
      "Europe/Berlin",
      "America/New_York",
      "Australia/Lord_Howe",  // half-hour daylight saving
      "Asia/Kathmandu",       // +05:45
      "Africa/Casablanca",    // daylight saving suspended for Ramadan
      "America/Sao_Paulo",    // changes at midnight
      "Pacific/Apia",         // skipped a whole day in 2011
      "UTC",
  };
  const std::vector<CalendarDate> dates = sample_dates();
  for (const std::string zone : zones) {
    SCOPED_TRACE(zone);
    if (!zone_installed(zone)) {
      GTEST_SKIP() << "tzdata is not installed";
    }
    const ScopedTimeZone setting(zone);
    const Comparison comparison = compare_with_c_library(dates);
    // The reader answers nearly every date itself.
    EXPECT_LT(comparison.left_to_mktime, dates.size() / 100);
  }
}

// Every zone file of the system's database: too slow for every run, so only
// when VAVUVEVE_ALL_ZONES is set.
TEST(ZoneFileReader, AgreesWithTheCLibraryInEveryInstalledZone) {
  if (std::getenv("VAVUVEVE_ALL_ZONES") == nullptr) {
    GTEST_SKIP() << "set VAVUVEVE_ALL_ZONES=1 to check every installed zone";
  }
  const std::vector<CalendarDate> dates = sample_dates();
  int zones = 0;
  int refused = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(kZoneFolder)) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file() || path.find(".tab") != std::string::npos ||
        path.find(".zi") != std::string::npos ||
        path.find("/posix/") != std::string::npos) {
      continue;
    }
    SCOPED_TRACE(path);
    const ScopedTimeZone setting(path);
    if (!read_time_zone_file()) {
      // All left to the C library: only the zones that count leap seconds,
      // and files that are no zone file.
      EXPECT_TRUE(path.find("/right/") != std::string::npos ||
                  !starts_as_a_zone_file(path));
      ++refused;
      continue;
    }
    compare_with_c_library(dates);
    ++zones;
  }
  std::printf("compared %zu dates in each of %d zones; %d files refused\n",
              dates.size(), zones, refused);
}

}  // namespace
}  // namespace platform
