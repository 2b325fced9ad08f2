#include "stats/record_check.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "dates/civil_date.h"

namespace stats {
namespace {

// The first-logon text as a line may show it: a byte outside printable
// ASCII as '?', so that a damaged record cannot put control bytes on a
// terminal or bad UTF-8 in the JSON.
std::string printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (c < ' ' || c > '~') {
      c = '?';
    }
  }
  return shown;
}

// Month and day within their ranges: the date the text names is the date
// it means, not one that mktime() would carry over into another.
bool is_real_date(const dates::CalendarDate& date) {
  if (date.month < 1 || date.month > 12 || date.day < 1) {
    return false;
  }
  const dates::CivilDate carried = dates::civil_from_days(
      dates::days_from_civil(date.year, date.month, date.day));
  return carried.month == date.month && carried.day == date.day;
}

std::string two_digits(std::int64_t n) {
  return std::string(1, static_cast<char>('0' + n / 10)) +
         static_cast<char>('0' + n % 10);
}

// An instant as UTC, to the minute: "2027-03-01 12:00 UTC".
std::string utc_minute(std::uint32_t instant) {
  const std::int64_t day = instant / dates::kSecondsPerDay;
  const std::int64_t second_of_day = instant - day * dates::kSecondsPerDay;
  const dates::CivilDate date = dates::civil_from_days(day);
  return std::to_string(date.year) + "-" + two_digits(date.month) + "-" +
         two_digits(date.day) + " " + two_digits(second_of_day / 3600) + ":" +
         two_digits(second_of_day / 60 % 60) + " UTC";
}

// The shortest text that reads back as `seconds`: "nan", "-inf", "12.5".
std::string float_text(float seconds) {
  char digits[32];
  const std::to_chars_result end =
      std::to_chars(digits, digits + sizeof digits, seconds);
  return std::string(digits, end.ptr);
}

// Each check below first tells what is wrong, then names the value: texts
// are composed only for the few records that are odd.

// The first logon's problem, if it has one.
std::optional<std::string> first_logon_problem(const dates::DateText& text,
                                               const dates::FirstLogon& first,
                                               std::int64_t now) {
  if (text.length == 0) {
    return "no first logon date";
  }
  std::string what;
  if (!first.date || !is_real_date(*first.date)) {
    what = " is no date";
  } else if (first.date->year < kFirstBoardYear) {
    what = " is before " + std::to_string(kFirstBoardYear);
  } else if (first.time > now) {
    what = " is in the future";
  } else {
    return std::nullopt;
  }
  return "first logon " + printable(text.view()) + what;
}

// `first_logon`: its instant when it is right, for the last call to follow.
std::optional<std::string> last_call_problem(
    std::uint32_t last_call, std::optional<std::int64_t> first_logon,
    std::int64_t now) {
  std::string_view what;
  if (last_call > now) {
    what = " is in the future";
  } else if (first_logon && last_call < *first_logon) {
    what = " is before the first logon";
  } else {
    return std::nullopt;
  }
  return "last call " + utc_minute(last_call) + std::string(what);
}

std::optional<std::string> time_online_problem(
    float seconds, std::optional<std::int64_t> first_logon, std::int64_t now) {
  std::string what;
  if (std::isnan(seconds)) {
    what = " is not a number";
  } else if (std::isinf(seconds)) {
    what = " is not finite";
  } else if (seconds < 0) {
    what = " s is below 0";
  } else if (first_logon && static_cast<double>(seconds) >
                                static_cast<double>(now - *first_logon)) {
    what = " s is more than the " + std::to_string(now - *first_logon) +
           " s since the first logon";
  } else {
    return std::nullopt;
  }
  return "time online " + float_text(seconds) + what;
}

std::optional<std::string> age_problem(int age) {
  if (age == 0) {
    return "age 0";
  }
  if (age > kOldestAge) {
    return "age " + std::to_string(age) + " over " + std::to_string(kOldestAge);
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> record_problems(const bbsfiles::UserRecord& user,
                                         const dates::FirstLogon& first,
                                         std::int64_t now) {
  const std::optional<std::string> first_problem =
      first_logon_problem(user.first_logon_date, first, now);
  const std::optional<std::int64_t> first_logon =
      first_problem ? std::nullopt : std::optional<std::int64_t>(first.time);
  const std::optional<std::string> found[] = {
      first_problem,
      last_call_problem(user.last_logon_time, first_logon, now),
      time_online_problem(user.time_online, first_logon, now),
      age_problem(user.age),
      user.modem_speed == 0 ? std::optional<std::string>("modem speed 0")
                            : std::nullopt,
  };
  std::vector<std::string> problems;
  for (const std::optional<std::string>& problem : found) {
    if (problem) {
      problems.push_back(*problem);
    }
  }
  return problems;
}

}  // namespace stats
