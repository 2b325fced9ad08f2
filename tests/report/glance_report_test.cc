// The board at a glance as block bars: each chart's title, then a line for
// each point with its label, its bar and its count, in the board's colours.
#include "report/glance_report.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "support/report_notation.h"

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
      report_bytes("\n  ^3Users by last call^0\n") +
      report_bytes("    ^1never ^6") + blocks(40) + report_bytes(" ^53^0\n");
  EXPECT_EQ(report_notation(expected), report_notation(out.str()));
  EXPECT_EQ(expected, out.str());
}

}  // namespace
