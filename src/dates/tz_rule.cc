#include "dates/tz_rule.h"

#include "dates/civil_date.h"

namespace dates {
namespace {

// A cursor over the rule's text; each reader takes what it knows and leaves
// the cursor after it.
struct Cursor {
  std::string_view text;
  std::size_t at = 0;

  bool at_end() const { return at == text.size(); }
  char peek() const { return at_end() ? '\0' : text[at]; }
  bool take(char c) {
    if (peek() != c) {
      return false;
    }
    ++at;
    return true;
  }
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A number of 1 to `max_digits` digits, no sign.
std::optional<int> read_number(Cursor& cursor, int max_digits) {
  int value = 0;
  int digits = 0;
  while (digits < max_digits && is_digit(cursor.peek())) {
    value = value * 10 + (cursor.peek() - '0');
    ++cursor.at;
    ++digits;
  }
  if (digits == 0 || is_digit(cursor.peek())) {
    return std::nullopt;
  }
  return value;
}

// A zone's name: three or more letters, or "<...>" around three or more
// letters, digits, '+' and '-'. Only its length is checked.
bool skip_name(Cursor& cursor) {
  const std::size_t start = cursor.at;
  while (is_letter(cursor.peek())) {
    ++cursor.at;
  }
  if (cursor.at - start >= 3) {
    return true;
  }
  cursor.at = start;
  if (!cursor.take('<')) {
    return false;
  }
  const std::size_t inner = cursor.at;
  while (is_letter(cursor.peek()) || is_digit(cursor.peek()) ||
         cursor.peek() == '+' || cursor.peek() == '-') {
    ++cursor.at;
  }
  return cursor.at - inner >= 3 && cursor.take('>');
}

// hh[:mm[:ss]] with hh up to `max_hours`, as seconds.
std::optional<std::int64_t> read_clock(Cursor& cursor, int max_hours) {
  const std::optional<int> hours = read_number(cursor, 3);
  if (!hours || *hours > max_hours) {
    return std::nullopt;
  }
  std::int64_t seconds = std::int64_t{*hours} * 3600;
  for (const std::int64_t unit : {60, 1}) {
    if (!cursor.take(':')) {
      break;
    }
    const std::optional<int> part = read_number(cursor, 2);
    if (!part || *part > 59) {
      return std::nullopt;
    }
    seconds += *part * unit;
  }
  return seconds;
}

// A signed time: the offset after a name (hours up to 24) or the time of a
// change (up to 167).
std::optional<std::int64_t> read_signed_clock(Cursor& cursor, int max_hours) {
  const bool negative = cursor.take('-');
  if (!negative) {
    cursor.take('+');
  }
  const std::optional<std::int64_t> seconds = read_clock(cursor, max_hours);
  if (!seconds) {
    return std::nullopt;
  }
  return negative ? -*seconds : *seconds;
}

// An offset as the text writes it: hours west of UTC; returned east.
std::optional<std::int64_t> read_offset(Cursor& cursor) {
  const std::optional<std::int64_t> west = read_signed_clock(cursor, 24);
  if (!west) {
    return std::nullopt;
  }
  return -*west;
}

std::optional<RuleDay> read_month_week_day(Cursor& cursor) {
  RuleDay day;
  day.kind = RuleDay::Kind::kMonthWeekDay;
  const std::optional<int> month = read_number(cursor, 2);
  if (!month || *month < 1 || *month > 12 || !cursor.take('.')) {
    return std::nullopt;
  }
  const std::optional<int> week = read_number(cursor, 1);
  if (!week || *week < 1 || *week > 5 || !cursor.take('.')) {
    return std::nullopt;
  }
  const std::optional<int> weekday = read_number(cursor, 1);
  if (!weekday || *weekday > 6) {
    return std::nullopt;
  }
  day.month = *month;
  day.week = *week;
  day.day = *weekday;
  return day;
}

// ",date[/time]".
std::optional<RuleDay> read_change(Cursor& cursor) {
  if (!cursor.take(',')) {
    return std::nullopt;
  }
  std::optional<RuleDay> day;
  if (cursor.take('M')) {
    day = read_month_week_day(cursor);
  } else {
    const bool julian = cursor.take('J');
    const std::optional<int> number = read_number(cursor, 3);
    if (number && *number <= 365 && (!julian || *number >= 1)) {
      day = RuleDay{};
      day->kind = julian ? RuleDay::Kind::kJulian : RuleDay::Kind::kZeroBased;
      day->day = *number;
    }
  }
  if (day && cursor.take('/')) {
    const std::optional<std::int64_t> seconds = read_signed_clock(cursor, 167);
    if (!seconds) {
      return std::nullopt;
    }
    day->seconds = *seconds;
  }
  return day;
}

std::optional<DaylightSaving> read_daylight_saving(
    Cursor& cursor, std::int64_t standard_offset) {
  if (!skip_name(cursor)) {
    return std::nullopt;
  }
  DaylightSaving daylight{standard_offset + 3600, {}, {}};
  if (cursor.peek() != ',') {
    const std::optional<std::int64_t> offset = read_offset(cursor);
    if (!offset) {
      return std::nullopt;
    }
    daylight.offset = *offset;
  }
  const std::optional<RuleDay> start = read_change(cursor);
  if (!start) {
    return std::nullopt;
  }
  const std::optional<RuleDay> end = read_change(cursor);
  if (!end) {
    return std::nullopt;
  }
  daylight.start = *start;
  daylight.end = *end;
  return daylight;
}

bool is_leap_year(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return q * b > a ? q - 1 : q;
}

std::int64_t utc_year_of(std::int64_t instant) {
  return civil_from_days(floor_div(instant, kSecondsPerDay)).year;
}

int days_in_month(std::int64_t year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// The day of the year (0 for January 1st) a change falls on.
std::int64_t day_of_year(const RuleDay& rule, std::int64_t year) {
  switch (rule.kind) {
    case RuleDay::Kind::kJulian:
      return rule.day - 1 + (rule.day >= 60 && is_leap_year(year) ? 1 : 0);
    case RuleDay::Kind::kZeroBased:
      return rule.day;
    case RuleDay::Kind::kMonthWeekDay:
      break;
  }
  const std::int64_t first = days_from_civil(year, rule.month, 1);
  // 1970-01-01 was a Thursday (4).
  const std::int64_t first_weekday = ((first % 7) + 7 + 4) % 7;
  std::int64_t day = (rule.day - first_weekday + 7) % 7;
  for (int week = 1; week < rule.week; ++week) {
    if (day + 7 >= days_in_month(year, rule.month)) {
      break;
    }
    day += 7;
  }
  return first - days_from_civil(year, 1, 1) + day;
}

// The instant of a change in `year`, read in the local time of
// `offset_before`. The GNU C library counts the days of every year up to
// 1970 from 1970-01-01; so does this, to give the instants it gives.
std::int64_t change_instant(const RuleDay& rule, std::int64_t year,
                            std::int64_t offset_before) {
  const std::int64_t year_start =
      year > 1970 ? days_from_civil(year, 1, 1) * kSecondsPerDay : 0;
  return year_start + day_of_year(rule, year) * kSecondsPerDay + rule.seconds -
         offset_before;
}

}  // namespace

std::optional<TzRule> parse_tz_rule(std::string_view text) {
  Cursor cursor{text};
  if (!skip_name(cursor)) {
    return std::nullopt;
  }
  const std::optional<std::int64_t> standard = read_offset(cursor);
  if (!standard) {
    return std::nullopt;
  }
  TzRule rule;
  rule.standard_offset = *standard;
  if (!cursor.at_end()) {
    rule.daylight = read_daylight_saving(cursor, *standard);
    if (!rule.daylight || !cursor.at_end()) {
      return std::nullopt;
    }
  }
  return rule;
}

std::int64_t TzRule::utc_offset_at(std::int64_t instant) const {
  if (!daylight) {
    return standard_offset;
  }
  const std::int64_t year = utc_year_of(instant);
  const std::int64_t start =
      change_instant(daylight->start, year, standard_offset);
  const std::int64_t end =
      change_instant(daylight->end, year, daylight->offset);
  // In the southern hemisphere daylight saving spans the new year.
  const bool in_daylight_saving = start > end
                                      ? instant < end || instant >= start
                                      : instant >= start && instant < end;
  return in_daylight_saving ? daylight->offset : standard_offset;
}

void TzRule::add_changes(std::int64_t from, std::int64_t to,
                         ChangeInstants& changes) const {
  if (!daylight) {
    return;
  }
  const auto add_within = [&](std::int64_t instant) {
    if (instant > from && instant <= to) {
      changes.add(instant);
    }
  };
  for (std::int64_t year = utc_year_of(from); year <= utc_year_of(to); ++year) {
    // Each year's changes are taken afresh at its first instant in UTC.
    add_within(days_from_civil(year, 1, 1) * kSecondsPerDay);
    add_within(change_instant(daylight->start, year, standard_offset));
    add_within(change_instant(daylight->end, year, daylight->offset));
  }
}

}  // namespace dates
