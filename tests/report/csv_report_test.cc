// The csv form's cells, header and rows: RFC 4180 quoting, every quantity's
// four figures by name, and each row as its history line holds it.
#include "report/csv_report.h"

#include <gtest/gtest.h>

#include <string>

#include "support/history_line.h"

namespace report {
namespace {

TEST(CsvCell, IsQuotedOnlyWhereItMustBe) {
  struct Case {
    std::string text;
    std::string cell;
  };
  const Case cases[] = {
      {"", ""},
      {"2026-12-22 04:30:00", "2026-12-22 04:30:00"},
      {"Bob's \xC3\xA9t\xC3\xA9", "Bob's \xC3\xA9t\xC3\xA9"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"a\nb", "\"a\nb\""},
      {"a\rb", "\"a\rb\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.cell, csv_cell(c.text));
  }
}

TEST(CsvHeader, NamesEveryQuantitysFourFigures) {
  std::string want = "date and time,users";
  for (const char* name :
       {"age", "logons", "days_since_first_logon", "days_since_last_logon",
        "time_online_hours", "modem_speed", "email_sent", "feedback_sent",
        "msgs_posted", "msgs_read", "chains_run", "gfiles_read", "uploads",
        "upload_megabytes", "downloads", "download_megabytes", "ratio"}) {
    for (const char* figure : {"min", "average", "max", "total"}) {
      want += std::string(",") + name + " " + figure;
    }
  }
  EXPECT_EQ(want + "\r\n", csv_header());
}

using testing_support::history_line;

TEST(CsvRow, HoldsTheFiguresAsTheLineDoes) {
  // No user: min, average and max null, every total 0 but the ratio's.
  std::string empty = "2026-12-22 04:30:00,0";
  for (int quantity = 0; quantity < 16; ++quantity) {
    empty += ",,,,0.0";
  }
  empty += ",,,,\r\n";
  EXPECT_EQ(empty, csv_row(history_line("2026-12-22T04:30:00+01:00", 0, 0)));
  // Two users of 1.5 logons each: the logons' cells, and a zero elsewhere.
  const std::optional<std::string> two =
      csv_row(history_line("2026-12-23T23:59:59Z", 2, 1.5));
  ASSERT_TRUE(two);
  EXPECT_EQ(0u, two->find("2026-12-23 23:59:59,2,0.0,0.0,0.0,0.0,"
                          "1.5,1.5,1.5,3.0,0.0,"))
      << *two;
  EXPECT_EQ("\r\n", two->substr(two->size() - 2));
}

TEST(CsvRow, TakesALineEditedByHandAsItIs) {
  struct Case {
    const char* what;
    std::string line;
    std::optional<std::string> row;
  };
  const Case cases[] = {
      {"a date of another shape, with quotes and a comma",
       "{\"generated_at\":\"night of \\\"22\\\", 2026\",\"user_count\":4,"
       "\"statistics\":{\"logons\":{\"total\":1}}}",
       "\"night of \"\"22\"\", 2026\",4,,,,,,,,1" + std::string(15 * 4, ',') +
           "\r\n"},
      {"figures that are not numbers",
       "{\"generated_at\":\"2026-12-22T04:30:00Z\",\"user_count\":1,"
       "\"statistics\":{\"age\":{\"min\":\"x\",\"avg\":null,\"max\":7e+20},"
       "\"logons\":{\"total\":2}}}",
       "2026-12-22 04:30:00,1,,,7e+20,,,,,2" + std::string(15 * 4, ',') +
           "\r\n"},
      {"not a run's line", "{\"user_count\":4}", std::nullopt},
      {"not JSON", "my notes", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.row, csv_row(c.line));
  }
}

}  // namespace
}  // namespace report
