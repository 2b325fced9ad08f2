/*
 * Reads an eight-character date text into a calendar date and turns that date into the time of its
 * local midnight. Parsing first takes the three fields as plain digit pairs; if one of them is
 * not, it rereads all three the way strtol() would. A text of another length gives no date, and
 * time 0.
 */
#include "stats/date_text.h"

#include <cstddef>

namespace stats {
namespace {

constexpr std::size_t kDateTextLength = 8;
constexpr std::size_t kMonthPosition = 0;
constexpr std::size_t kDayPosition = 3;
constexpr std::size_t kYearPosition = 6;
constexpr int kFirstYearOf1900s = 69;

bool is_c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// strtol(text + position, nullptr, 10) on a text of at most eight
// characters: no overflow is possible.
long number_at(std::string_view text, std::size_t position) {
  std::size_t i = position;
  while (i < text.size() && is_c_space(text[i])) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long value = 0;
  while (i < text.size() && is_digit(text[i])) {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  // Without digits the value is still 0.
  return negative ? -value : value;
}

// The number in the two characters at `position` when they are digits and
// no digit follows, as in "12/31/99"; -1 otherwise.
int two_digits_at(std::string_view text, std::size_t position) {
  const bool digits = is_digit(text[position]) && is_digit(text[position + 1]);
  // The size test comes first because the year ends at the text's last character: at position 6,
  // text[8] would lie past the end.
  const bool ends =
      position + 2 == text.size() || !is_digit(text[position + 2]);
  return digits && ends
             ? (text[position] - '0') * 10 + (text[position + 1] - '0')
             : -1;
}

}  // namespace

std::optional<CalendarDate> parse_date_text(std::string_view text) {
  if (text.size() != kDateTextLength) {
    return std::nullopt;
  }
  const int month = two_digits_at(text, kMonthPosition);
  const int day = two_digits_at(text, kDayPosition);
  const int year = two_digits_at(text, kYearPosition);
  // A -1 sets the sign bit of the OR, so one test covers the three fields.
  if ((month | day | year) >= 0) {
    return CalendarDate{year + (year < kFirstYearOf1900s ? 2000 : 1900), month,
                        day};
  }
  // "1/5/1995" comes here: month 1, day 0 because character 3 is a slash, and 95 from character 6,
  // so 1995.
  const long two_digit_year = number_at(text, kYearPosition);
  const long century = two_digit_year < kFirstYearOf1900s ? 2000 : 1900;
  return CalendarDate{static_cast<int>(century + two_digit_year),
                      static_cast<int>(number_at(text, kMonthPosition)),
                      static_cast<int>(number_at(text, kDayPosition))};
}

std::int64_t date_text_to_time(std::string_view text,
                               const platform::Clock& clock) {
  const std::optional<CalendarDate> date = parse_date_text(text);
  if (!date) {
    return 0;
  }
  return clock.local_midnight(date->year, date->month, date->day);
}

}  // namespace stats
