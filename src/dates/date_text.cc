#include "dates/date_text.h"

#include <cstddef>

namespace dates {
namespace {

constexpr std::size_t kDateTextLength = 8;
constexpr std::size_t kMonthPosition = 0;
constexpr std::size_t kDayPosition = 3;
constexpr std::size_t kYearPosition = 6;
constexpr long kFirstYearOf1900s = 69;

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
  return negative ? -value : value;
}

// "12/31/99": three pairs of digits, apart by anything but a digit. Each
// number then reads as its two digits, as strtol() would read it, and is
// read so without number_at()'s steps for white space and signs: the
// benchmark case date_text_digits shows the gain, on a list whose every date
// is another. Built with VAVUVEVE_PLAIN_DATE_TEXT_DIGITS, every text takes
// the plain path.
constexpr bool kDigitsDirectly = !VAVUVEVE_PLAIN_DATE_TEXT_DIGITS;

bool is_plain_date(std::string_view text) {
  return is_digit(text[0]) && is_digit(text[1]) && !is_digit(text[2]) &&
         is_digit(text[3]) && is_digit(text[4]) && !is_digit(text[5]) &&
         is_digit(text[6]) && is_digit(text[7]);
}

int two_digits_at(std::string_view text, std::size_t position) {
  return (text[position] - '0') * 10 + (text[position + 1] - '0');
}

int century_of(long two_digit_year) {
  return two_digit_year < kFirstYearOf1900s ? 2000 : 1900;
}

}  // namespace

std::optional<CalendarDate> parse_date_text(std::string_view text) {
  if (text.size() != kDateTextLength) {
    return std::nullopt;
  }
  if (kDigitsDirectly && is_plain_date(text)) {
    const int year = two_digits_at(text, kYearPosition);
    return CalendarDate{century_of(year) + year,
                        two_digits_at(text, kMonthPosition),
                        two_digits_at(text, kDayPosition)};
  }
  const long two_digit_year = number_at(text, kYearPosition);
  return CalendarDate{
      static_cast<int>(century_of(two_digit_year) + two_digit_year),
      static_cast<int>(number_at(text, kMonthPosition)),
      static_cast<int>(number_at(text, kDayPosition))};
}

}  // namespace dates
