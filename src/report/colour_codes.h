// The board's colour codes that the report's text is written with (the byte
// 0x03 and a digit), one for each thing the report and the board at a glance
// colour, and the text's line end.
#pragma once

#include <string_view>

namespace report {

// clang-format off
inline constexpr std::string_view kHeading = "\x03" "3";     // headings, a chart's title
inline constexpr std::string_view kSystemName = "\x03" "4";  // the name in the title
inline constexpr std::string_view kBar = "\x03" "6";         // the title's bars, a chart's bars
inline constexpr std::string_view kLabel = "\x03" "1";       // a statistic's or a bar's label
inline constexpr std::string_view kMinimum = "\x03" "2";
inline constexpr std::string_view kAverage = "\x03" "5";
inline constexpr std::string_view kMaximum = "\x03" "7";
inline constexpr std::string_view kCount = "\x03" "5";       // the number of users, a bar's count
inline constexpr std::string_view kText = "\x03" "0";        // plain text
// clang-format on

inline constexpr std::string_view kLineEnd = "\r\n";

}  // namespace report
