// The report's numbers as the C library's printf rounds them: an exact half
// goes to the even digit. Built for Linux and for Windows alike, so glibc and
// the Windows runtime are held to the same bytes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "report/report.h"
#include "support/report_notation.h"

namespace report {
namespace {

// A statistic whose minimum, average over one user and maximum are `value`.
stats::Statistic flat(double value) {
  return {value, value, value};
}

// The report line that starts with `label`, in the notation, without its
// line end.
std::string line_of(const stats::UserStatistics& statistics,
                    const std::string& label) {
  std::ostringstream out;
  write_statistic_lines(out, statistics, 1);
  const std::string notation = testing_support::report_notation(out.str());
  const std::size_t start = notation.find(label);
  if (start == std::string::npos) {
    return "no line " + label;
  }
  return notation.substr(start, notation.find('\n', start) - start);
}

TEST(Rounding, WholeNumbersTakeTheEvenNeighbourOfAnExactHalf) {
  struct Case {
    double value;
    std::string shown;         // as %.0f shows it
    std::string shown_padded;  // as %1.0f, %2.0f and %3.0f show it
  };
  const Case cases[] = {
      {0.5, "0", "0^0/^5 0^0/^7  0"},
      {1.5, "2", "2^0/^5 2^0/^7  2"},
      {2.5, "2", "2^0/^5 2^0/^7  2"},
      {22.5, "22", "22^0/^522^0/^7 22"},
      {23.5, "24", "24^0/^524^0/^7 24"},
      {-0.4, "-0", "-0^0/^5-0^0/^7 -0"},
      {-2.5, "-2", "-2^0/^5-2^0/^7 -2"},
      {0.49999999999999994, "0", "0^0/^5 0^0/^7  0"},
      {2.5000000000000004, "3", "3^0/^5 3^0/^7  3"},
      {4503599627370497.0, "4503599627370497",
       "4503599627370497^0/^54503599627370497^0/^74503599627370497"},
      {1e20, "100000000000000000000",
       "100000000000000000000^0/^5100000000000000000000^0/"
       "^7100000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    stats::UserStatistics statistics = stats::reset_statistics();
    statistics.age = flat(c.value);
    statistics.email_sent = flat(c.value);
    statistics.feedback_sent = flat(c.value);
    const std::string all_three =
        "^2" + c.shown + "^0/^5" + c.shown + "^0/^7" + c.shown + "^0";
    EXPECT_EQ("^1Age: " + all_three, line_of(statistics, "^1Age: "));
    EXPECT_EQ("^1Email sent:  ^2" + c.shown_padded +
                  "^0   ^1Feedback sent: " + all_three,
              line_of(statistics, "^1Email sent:  "));
  }
}

TEST(Rounding, RatiosShowTwoDecimalsOfTheBinaryValue) {
  struct Case {
    double value;
    const char* shown;
  };
  // 0.125 and 0.375 are exact halves; 2.675 and 1.005 lie just below theirs
  // in binary, 0.005 just above.
  const Case cases[] = {
      {0.0, "0.00"},   {0.125, "0.12"}, {0.375, "0.38"},   {2.675, "2.67"},
      {1.005, "1.00"}, {0.005, "0.01"}, {100.0, "100.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    stats::UserStatistics statistics = stats::reset_statistics();
    statistics.ratio = flat(c.value);
    // The average is the ratio of the sums; times 8 keeps it exact.
    statistics.upload_kb.sum = c.value * 8.0;
    statistics.download_kb.sum = 8.0;
    const std::string shown = c.shown;
    EXPECT_EQ(
        "^1Ratio:     ^2" + shown + "^0/^5" + shown + "^0/^7" + shown + "^0",
        line_of(statistics, "^1Ratio:     "));
  }
}

}  // namespace
}  // namespace report
