#include "stats/date_text.h"

#include <cstddef>

namespace stats {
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
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<CalendarDate> parse_date_text(std::string_view text) {
  if (text.size() != kDateTextLength) {
    return std::nullopt;
  }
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
