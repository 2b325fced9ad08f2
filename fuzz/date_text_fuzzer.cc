// First-logon date texts, whatever damaged records hold: parsing them, and
// local midnight of each by the platform's local time in a zone with
// daylight saving (from a zone file: the zone file's reader), checked
// against mktime() and by converting it back to local time. An input is a
// run of eight-byte texts, as a scan takes a list's dates; an input of
// another length is also taken whole, as a text of that length.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

#include "dates/civil_date.h"
#include "dates/date_text.h"
#include "dates/first_logon.h"
#include "fuzz_support.h"
#include "platform/posix_platform.h"

namespace {

using fuzz_support::require;

// From 1950 on, Europe/Berlin changes its clocks at 02:00 or later, so every
// day has a midnight; before, some days began at 01:00.
constexpr std::int64_t kFirstYearWithEveryMidnight = 1950;
constexpr std::size_t kDateTextLength = 8;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int two_digits(std::string_view text, std::size_t position) {
  return (text[position] - '0') * 10 + (text[position + 1] - '0');
}

// A well-formed text, "MM/DD/YY" with digits and two separators that are
// not digits, reads as its digits say.
void check_plain_digits(std::string_view text,
                        const dates::CalendarDate& date) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool separator = i == 2 || i == 5;
    if (is_digit(text[i]) == separator) {
      return;
    }
  }
  const int yy = two_digits(text, 6);
  require(date.month == two_digits(text, 0) && date.day == two_digits(text, 3),
          "month and day are the text's digits");
  require(date.year == (yy < 69 ? 2000 + yy : 1900 + yy),
          "two-digit years 69 to 99 are 19yy, the others 20yy");
}

// The calendar day that a possibly out-of-range date stands for, carried
// over as mktime() carries months and days.
dates::CivilDate normalised(const dates::CalendarDate& date) {
  return dates::civil_from_days(
      dates::days_from_fields(date.year, date.month, date.day));
}

void check_midnight(const dates::CalendarDate& date, std::int64_t time) {
  const dates::CivilDate day = normalised(date);
  if (day.year < kFirstYearWithEveryMidnight) {
    return;
  }
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  require(localtime_r(&t, &local) != nullptr, "the time is a local time");
  require(local.tm_year + std::int64_t{1900} == day.year &&
              local.tm_mon + 1 == day.month && local.tm_mday == day.day,
          "the time falls on the date, carried over");
  require(local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0,
          "the time is midnight");
}

void check_text(std::string_view text,
                const platform::PosixLocalTime& local_time) {
  const std::optional<dates::CalendarDate> date = dates::parse_date_text(text);
  const std::int64_t time = dates::date_text_to_time(text, local_time);
  if (text.size() != kDateTextLength) {
    require(!date && time == 0, "a text of another length is 1970-01-01");
    return;
  }
  require(date.has_value(), "an eight-character text is a date");
  require(date->year >= 1969 && date->year <= 2068,
          "the year lies in the two-digit window");
  check_plain_digits(text, *date);
  require(time == platform::MktimeLocalTime().midnight(*date),
          "the platform's midnight is mktime()'s");
  check_midnight(*date, time);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::use_time_zone("Europe/Berlin");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Made for each input, as a run makes it, so that a failing input fails
  // again on its own.
  const platform::PosixLocalTime local_time;
  if (size % kDateTextLength != 0) {
    check_text(input, local_time);
  }
  for (std::size_t at = 0; at + kDateTextLength <= size;
       at += kDateTextLength) {
    check_text(input.substr(at, kDateTextLength), local_time);
  }
  return 0;
}
