/*
 * Ends the process with abort() on a failed check or an unloaded zone, which it detects by putting
 * noons of 2020 through mktime() and localtime_r().
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace fuzz_support {
namespace {

// Whether noon on the first of `month` (1 to 12) of 2020 is summer time.
bool is_summer_time(int month) {
  std::tm fields{};
  fields.tm_year = 2020 - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = 1;
  fields.tm_hour = 12;
  // Negative, so that mktime() takes summer time from TZ's rules.
  fields.tm_isdst = -1;
  const std::time_t noon = std::mktime(&fields);
  std::tm local{};
  return localtime_r(&noon, &local) != nullptr && local.tm_isdst > 0;
}

}  // namespace

void require(bool ok, std::string_view what) {
  if (!ok) {
    // A string_view need not end in NUL, so the precision bounds the read.
    std::fprintf(stderr, "fuzz check failed: %.*s\n",
                 static_cast<int>(what.size()), what.data());
    std::abort();
  }
}

void use_time_zone(const char* zone) {
  setenv("TZ", zone, 1);
  tzset();
  // A fallback to UTC has no summer time and fails at July.
  if (!is_summer_time(7) || is_summer_time(1)) {
    std::fprintf(stderr, "time zone %s has not loaded (is tzdata installed?)\n",
                 zone);
    std::abort();
  }
}

}  // namespace fuzz_support
