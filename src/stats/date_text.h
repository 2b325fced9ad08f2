// The BBS's first-logon date text (MM/DD/YY) as the calendar date it names.
#pragma once

#include <optional>
#include <string_view>

namespace stats {

struct CalendarDate {
  int year;   // full year, e.g. 1999
  int month;  // 1 to 12 in a real date; other values are normalised
  int day;
};

// The date an eight-character text names, or nothing for any other length.
// The month, day and year are the numbers that start at characters 0, 3 and
// 6, read as strtol() reads them (leading white space, a sign, digits); the
// separators are not looked at. Two-digit years below 69 are 20yy, the others
// 19yy, the window POSIX uses.
std::optional<CalendarDate> parse_date_text(std::string_view text);

}  // namespace stats
