// The board at a glance as block bars (--charts): each chart's title, then a
// line for each point with its label, its bar and its count, and its scale,
// in the board's colours; each bar's length is its count's share of 40 blocks
// beside the highest count, rounded half up, and at least one block for a count
// above 0. With the history, what changed since the run before, in the same
// colours.
#include "report/glance_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/report_notation.h"

namespace report {
namespace {

std::string chart_lines(const render::Chart& chart) {
  std::ostringstream out;
  write_chart_lines(out, {chart});
  return out.str();
}

// The board's colour code for colour `digit`: ^C and the digit.
std::string colour(char digit) {
  return std::string("\x03") + digit;
}

// A point's line: its label, its bar of `blocks` CP437 full blocks, its
// count, in the report's colours.
std::string point_line(const std::string& label, std::size_t blocks,
                       const std::string& count) {
  return "    " + colour('1') + label + " " + colour('6') +
         std::string(blocks, '\xDB') + " " + colour('5') + count + colour('0') +
         "\r\n";
}

TEST(ChartLines, ShowTheTitleAndALineForEachPoint) {
  const std::string expected =
      "\r\n  " + colour('3') + "Users by modem speed" + colour('0') + "\r\n" +
      point_line("to 2400", 40, "8") + point_line("9600   ", 5, "1") +
      point_line("faster ", 0, "0") + "    " + colour('1') +
      "scale: 40 blocks = 8" + colour('0') + "\r\n";
  EXPECT_EQ(expected,
            chart_lines({"Users by modem speed",
                         {{"to 2400", 8}, {"9600", 1}, {"faster", 0}}}));
}

TEST(ChartLines, RoundEachBarToTheNearestBlockHalvesUp) {
  struct Case {
    std::int64_t value;
    std::int64_t most;
    std::size_t blocks;  // value * 40 / most, rounded
  };
  const Case cases[] = {
      {80, 80, 40},    {79, 80, 40},     // 39.5
      {3, 80, 2},      {5, 80, 3},       // 1.5, 2.5: halves go up
      {1, 80, 1},      {1, 1000, 1},     // 0.5, 0.04: never less than a block
      {1, 7, 6},       {2, 7, 11},       // 5.71, 11.43
      {4, 7, 23},      {6, 7, 34},       // 22.86, 34.29
      {0, 7, 0},       {7, 7, 40},       // none, the highest
      {1, 3, 13},      {2, 3, 27},       // 13.33, 26.67
      {333, 1000, 13}, {337, 1000, 13},  // 13.32, 13.48
      {338, 1000, 14},                   // 13.52
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.most));
    const std::string lines =
        chart_lines({"Calls", {{"most", c.most}, {"this", c.value}}});
    const std::size_t at = lines.find(colour('1') + "this");
    ASSERT_NE(std::string::npos, at) << lines;
    const std::string line = lines.substr(at - 4);
    EXPECT_EQ(c.blocks, static_cast<std::size_t>(
                            std::count(line.begin(), line.end(), '\xDB')));
  }
}

}  // namespace
}  // namespace report

namespace {

using testing_support::report_bytes;
using testing_support::report_notation;

std::string blocks(std::size_t count) {
  return std::string(count, '\xDB');
}

TEST(ChartLines, ShowEachPointsLabelBarAndCountInTheirColours) {
  const std::vector<render::Chart> charts = {
      {"Users by modem speed (bits/s)",
       {{"to 2400", 1}, {"9600", 4}, {"faster", 0}}},
      {"Users by last call", {{"never", 3}}},
  };
  std::ostringstream out;
  report::write_chart_lines(out, charts);
  // The highest count has 40 blocks, the others theirs rounded, and a count
  // of 0 none.
  const std::string expected =
      report_bytes("\n  ^3Users by modem speed (bits/s)^0\n") +
      report_bytes("    ^1to 2400 ^6") + blocks(10) + report_bytes(" ^51^0\n") +
      report_bytes("    ^19600    ^6") + blocks(40) + report_bytes(" ^54^0\n") +
      report_bytes("    ^1faster  ^6 ^50^0\n") +
      report_bytes("    ^1scale: 40 blocks = 4^0\n") +
      report_bytes("\n  ^3Users by last call^0\n") +
      report_bytes("    ^1never ^6") + blocks(40) + report_bytes(" ^53^0\n") +
      report_bytes("    ^1scale: 40 blocks = 3^0\n");
  EXPECT_EQ(report_notation(expected), report_notation(out.str()));
  EXPECT_EQ(expected, out.str());
}

}  // namespace

namespace {

constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();

std::string since_lines(const std::optional<report::SincePrevious>& since) {
  std::ostringstream out;
  report::write_since_previous_lines(out, since);
  return out.str();
}

TEST(SincePreviousLines, ShowTheUsersAddedAndTheCallsInTheBoardsColours) {
  struct Case {
    std::optional<report::SincePrevious> since;
    std::string expected;  // in the report's notation
  };
  const Case cases[] = {
      {report::SincePrevious{3, 25, "2026-12-21T04:30:00+01:00"},
       "\n  ^3Since the previous run (2026-12-21 04:30 +01:00)^0\n"
       "    ^1users added ^53^0\n"
       "    ^1calls       ^525^0\n"},
      {report::SincePrevious{-5, 0, "2026-12-21T03:30:00Z"},
       "\n  ^3Since the previous run (2026-12-21 03:30 UTC)^0\n"
       "    ^1users added ^5-5^0\n"
       "    ^1calls       ^50^0\n"},
      // A time the history's line does not give in the reports' form is
      // left out, whatever bytes it holds.
      {report::SincePrevious{1, 2,
                             "2026-12-21 \x03"
                             "9\x1b[2J"},
       "\n  ^3Since the previous run^0\n"
       "    ^1users added ^51^0\n"
       "    ^1calls       ^52^0\n"},
      {report::SincePrevious{kMost, kLeast, "2026-12-21T04:30:00Z"},
       "\n  ^3Since the previous run (2026-12-21 04:30 UTC)^0\n"
       "    ^1users added ^59223372036854775807^0\n"
       "    ^1calls       ^5-9223372036854775808^0\n"},
      {std::nullopt,
       "\n  ^3Since the previous run^0\n"
       "    ^1none: the history holds no run before this one^0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string lines = since_lines(c.since);
    EXPECT_EQ(c.expected, report_notation(lines));
    EXPECT_EQ(report_bytes(c.expected), lines);
  }
}

}  // namespace
