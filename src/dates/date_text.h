// The BBS's first-logon date text (MM/DD/YY): the bytes a user record holds
// of it, and the calendar date it names.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "dates/civil_date.h"

namespace dates {

// The start of the first-logon date text: at most nine bytes, which is enough
// to tell the eight-character form from anything longer. The text is the
// first `length` of `chars`.
struct DateText {
  std::array<char, 9> chars{};
  std::size_t length = 0;
  std::string_view view() const { return {chars.data(), length}; }
};

// The date an eight-character text names, or nothing for any other length.
// The month, day and year are the numbers that start at characters 0, 3 and
// 6, read as strtol() reads them (leading white space, a sign, digits); the
// separators are not looked at. Two-digit years below 69 are 20yy, the others
// 19yy, the window POSIX uses.
std::optional<CalendarDate> parse_date_text(std::string_view text);

}  // namespace dates
