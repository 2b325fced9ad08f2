// --history=FILE as a nightly job runs it: each run adds its line and leaves
// the earlier bytes as they were, damaged lines are skipped with one warning,
// a history that may not be this run's stops the run before the scan, a
// failed addition leaves the reports written, and the web page draws the
// last runs.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "dates/civil_date.h"
#include "e2e/e2e_support.h"

namespace e2e {
namespace {

void write_board(const TempDir& dir) {
  dir.write("Config.dat", bbs_builder::config_record("DATA\\", "Night BBS"));
  dir.write("DATA/USER.LST", three_users());
}

// The lines of `text`, each without its LF.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST(History, EachRunAddsOneLineAndLeavesTheEarlierBytes) {
  TempDir dir;
  write_board(dir);
  std::string before;
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    const RunResult result = run_app(
        dir.path(),
        {"-q", "STATS.ANS", "--history=HIST.JSN", "-o", "json:STATS.JSN"});
    ASSERT_EQ(0, result.exit_status) << result.errors;
    EXPECT_EQ("", result.errors);
    const std::string history = dir.read("HIST.JSN");
    ASSERT_EQ(0u, history.find(before));  // the earlier bytes, as they were
    const std::vector<std::string> added =
        lines_of(history.substr(before.size()));
    ASSERT_EQ(1u, added.size());
    ASSERT_EQ('\n', history.back());
    // The run's own instant and figures, as its JSON report gives them.
    const nlohmann::json line = nlohmann::json::parse(added[0]);
    const nlohmann::json report = nlohmann::json::parse(dir.read("STATS.JSN"));
    EXPECT_EQ(report["generated_at"], line["generated_at"]);
    EXPECT_EQ(1, line["user_count"]);
    for (const auto& [name, figures] : report["statistics"].items()) {
      for (const char* figure : {"min", "avg", "max"}) {
        EXPECT_EQ(figures[figure], line["statistics"][name][figure])
            << name << " " << figure;
      }
    }
    EXPECT_EQ(1.0, line["statistics"]["logons"]["total"]);
    before = history;
  }
}

TEST(History, DamagedLinesAreSkippedWithOneWarning) {
  TempDir dir;
  write_board(dir);
  ASSERT_EQ(0, run_app(dir.path(), {"-q", "STATS.ANS", "--history=HIST.JSN"})
                   .exit_status);
  // Edited by hand, then a line a crash cut short.
  const std::string damaged =
      dir.read("HIST.JSN") + "my notes\n{\"program\":\"VAVUveve\",\"gene";
  dir.write("HIST.JSN", damaged);
  const RunResult result = run_app(
      dir.path(),
      {"-q", "STATS.ANS", "--history=HIST.JSN", "-o", "html:STATS.HTM"});
  EXPECT_EQ(0, result.exit_status);
  EXPECT_EQ("", result.console);
  EXPECT_EQ(
      console_text(
          "VAVUveve: HIST.JSN: skipped 2 damaged lines (not a "
          "run's lines), the first line 2; remove or mend those lines, the "
          "history's other lines are kept\n"),
      result.errors);
  const std::string history = dir.read("HIST.JSN");
  ASSERT_EQ(0u, history.find(damaged + "\n"));
  const std::vector<std::string> lines = lines_of(history);
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ(1, nlohmann::json::parse(lines[3])["user_count"]);
  // The page draws the two runs that are whole: the users at each, and the
  // calls between them.
  const std::string page = dir.read("STATS.HTM");
  EXPECT_NE(std::string::npos,
            page.find("<figcaption>Users: highest 1, latest 1</figcaption>"));
  EXPECT_NE(std::string::npos,
            page.find("<figcaption>Calls per night: highest 0, latest "
                      "0</figcaption>"));
}

TEST(History, OneThatMayNotBeThisRunsStopsTheRunBeforeTheScan) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string console;
    std::string reason_start;
  };
  const Case cases[] = {
      {"the board's Config.dat",
       {"STATS.ANS", "--history=config.DAT"},
       "  Error: could not open output file config.DAT.\n",
       "VAVUveve: config.DAT: "},
      {"the user list",
       {"STATS.ANS", "--history=DATA\\USER.LST"},
       "  Error: could not open output file DATA\\USER.LST.\n",
       "VAVUveve: " + posix_or_windows("'DATA\\USER.LST'", "DATA\\USER.LST") +
           ": "},
      {"a folder",
       {"STATS.ANS", "--history=DATA"},
       "  Error: could not open output file DATA.\n",
       "VAVUveve: DATA: "},
      {"a report of the same run",
       {"STATS.ANS", "--history=HIST.JSN", "-o", "json:hist.jsn"},
       "  Error: could not open output file hist.jsn.\n",
       "VAVUveve: hist.jsn: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_board(dir);
    const std::string config = dir.read("Config.dat");
    const std::string list = dir.read("DATA/USER.LST");
    std::vector<std::string> arguments = {"-q"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const RunResult result = run_app(dir.path(), arguments);
    EXPECT_EQ(1, result.exit_status);
    EXPECT_EQ(console_text(c.console), result.console);
    EXPECT_EQ(0u, result.errors.find(c.reason_start)) << result.errors;
    EXPECT_EQ(1, std::count(result.errors.begin(), result.errors.end(), '\n'))
        << result.errors;
    EXPECT_EQ(config, dir.read("Config.dat"));
    EXPECT_EQ(list, dir.read("DATA/USER.LST"));
    EXPECT_FALSE(dir.exists("STATS.ANS"));  // no scan, no report
  }
}

TEST(History, AnAdditionThatFailsLeavesTheReportsAndTheEarlierLines) {
  if (app_is_windows()) {
    GTEST_SKIP() << "a POSIX limit";
  }
  TempDir dir;
  write_board(dir);
  // A history just below the limit the run may write files to: the reports
  // fit, the line does not.
  const std::string old(8000, '\n');
  dir.write("HIST.JSN", old);
  RunOptions limited;
  limited.file_size_limit = 8192;
  const RunResult result =
      run_app(dir.path(),
              {"-q", "STATS.ANS", "--history=HIST.JSN", "-o", "text:STATS.TXT"},
              limited);
  EXPECT_EQ(255, result.exit_status);
  EXPECT_EQ("  Error: could not write output file HIST.JSN.\n", result.console);
  EXPECT_EQ("VAVUveve: HIST.JSN: File too large\n", result.errors);
  const std::string history = dir.read("HIST.JSN");
  EXPECT_EQ(old.size(), history.size());
  EXPECT_TRUE(old == history);
  EXPECT_NE(std::string::npos, dir.read("STATS.ANS").find("Night BBS"));
  EXPECT_NE(std::string::npos, dir.read("STATS.TXT").find("Night BBS"));
}

// 100 runs, the users growing by one a night and calling the night's number
// of times: the page draws the last 90.
// The UTC date `days` before the day of `now`, as a run's generated_at
// starts.
std::string date_before(std::time_t now, int days) {
  const dates::CivilDate date =
      dates::civil_from_days(static_cast<std::int64_t>(now) / 86400 - days);
  const auto two_digits = [](int value) {
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
  };
  return std::to_string(date.year) + '-' + two_digits(date.month) + '-' +
         two_digits(date.day);
}

// A history of 100 runs, one a night, the last of them last night (UTC,
// the run's zone), run n with n users and the logons added up
// `logons(n)`; `after(n)` is put after run n's line.
template <typename Logons, typename After>
std::string nightly_history(std::time_t now, Logons logons, After after) {
  std::string history;
  for (int night = 1; night <= 100; ++night) {
    const nlohmann::json line = {
        {"generated_at", date_before(now, 101 - night) + "T04:30:00+00:00"},
        {"user_count", night},
        {"statistics", {{"logons", {{"total", logons(night)}}}}}};
    history += line.dump() + "\n" + after(night);
  }
  return history;
}

// Runs the program with a history of nightly runs to last night; again
// when the date turned over between making the history and the run.
RunResult run_after_nights(
    const TempDir& dir, const std::string& first,
    const std::function<std::string(std::time_t)>& make) {
  RunResult result;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::time_t now = std::time(nullptr);
    dir.write("HIST.JSN", first + make(now));
    result = run_app(
        dir.path(), {"-q", "--format=html", "STATS.HTM", "--history=HIST.JSN"});
    if (dir.read("STATS.HTM").find("Generated " + date_before(now, 0)) !=
        std::string::npos) {
      break;
    }
  }
  return result;
}

// A board that runs every night: the page draws its last 89 runs and this
// one, the 90 days up to this run's.
TEST(History, ThePageDrawsTheRunsOfTheLast90Days) {
  TempDir dir;
  write_board(dir);
  const RunResult result = run_after_nights(dir, "", [](std::time_t now) {
    return nightly_history(
        now, [](int night) { return night * (night + 1) / 2.0; },
        [](int) { return std::string(); });
  });
  ASSERT_EQ(0, result.exit_status) << result.errors;
  const std::string page = dir.read("STATS.HTM");
  // Tonight's run has 1 user of 1 logon: the logons fell, so no calls.
  EXPECT_NE(std::string::npos,
            page.find("<figcaption>Users: highest 100, latest 1</figcaption>"));
  EXPECT_NE(std::string::npos,
            page.find("<figcaption>Calls per night: highest 100, latest "
                      "0</figcaption>"));
  const std::size_t users_chart = page.find("aria-label=\"Users\"");
  ASSERT_NE(std::string::npos, users_chart);
  const std::string users_svg =
      page.substr(users_chart, page.find("</svg>", users_chart) - users_chart);
  const std::size_t polyline = users_svg.find("points=\"");
  const std::string points =
      users_svg.substr(polyline, users_svg.find('"', polyline + 8) - polyline);
  EXPECT_EQ(89, std::count(points.begin(), points.end(), ' '));  // 90 points
  // The first drawn is run 12, 89 nights ago; its calls came from run 11.
  const std::string first = date_before(std::time(nullptr), 89);
  EXPECT_NE(std::string::npos,
            page.find("<tr><td>" + first + " 04:30</td><td>12</td></tr>"))
      << first;
}

// A long history is read from its end: a damaged line before the runs the
// page draws goes untold, one among them is named from the end.
TEST(History, ALongHistoryIsReadFromItsEnd) {
  TempDir dir;
  write_board(dir);
  const std::string notes = "my notes\n";
  const RunResult result = run_after_nights(dir, notes, [](std::time_t now) {
    return nightly_history(
        now, [](int night) { return double{1} * night; },
        [](int night) {
          return std::string(night == 97 ? "{\"edited\":\n" : "");
        });
  });
  EXPECT_EQ(0, result.exit_status);
  EXPECT_EQ(console_text("VAVUveve: HIST.JSN: skipped line 4 from the end, "
                         "which is damaged (not a run's line); remove or mend "
                         "that line, the history's other lines are kept\n"),
            result.errors);
  EXPECT_NE(std::string::npos,
            dir.read("STATS.HTM")
                .find("<figcaption>Users: highest 100, latest 1</figcaption>"));
  EXPECT_EQ(0u, dir.read("HIST.JSN").find(notes));
}

// The csv form: a row per run of the history, damaged lines left out, a
// date edited by hand quoted, this run's row last, every row in CR LF.
TEST(History, TheCsvFormHasARowPerRunAndThisRunsLast) {
  TempDir dir;
  write_board(dir);
  dir.write("HIST.JSN",
            "{\"generated_at\":\"2026-09-10T04:30:00+02:00\",\"user_count\":3,"
            "\"statistics\":{\"logons\":{\"min\":1,\"avg\":2.5,\"max\":4,"
            "\"total\":7.5}}}\n"
            "my notes\n"
            "{\"generated_at\":\"a \\\"quoted\\\", date\",\"user_count\":0,"
            "\"statistics\":{\"logons\":{\"total\":0}}}\n");
  const RunResult result = run_app(
      dir.path(), {"-q", "--format=csv", "HIST.CSV", "--history=HIST.JSN"});
  EXPECT_EQ(0, result.exit_status);
  EXPECT_EQ(console_text("VAVUveve: HIST.JSN: skipped line 2, which is "
                         "damaged (not a run's line); remove or mend that "
                         "line, the history's other lines are kept\n"),
            result.errors);
  const std::string csv = dir.read("HIST.CSV");
  const std::string header_start =
      "date and time,users,age min,age average,age max,age total,logons "
      "min,logons average,logons max,logons total,days_since_first_logon min,";
  ASSERT_EQ(0u, csv.find(header_start));
  const std::size_t rows = csv.find("\r\n") + 2;
  const std::string past = "2026-09-10 04:30:00,3,,,,,1,2.5,4,7.5" +
                           std::string(60, ',') +
                           "\r\n\"a \"\"quoted\"\", date\",0,,,,,,,,0" +
                           std::string(60, ',') + "\r\n";
  EXPECT_EQ(past, csv.substr(rows, past.size()));
  // This run's row: its line in the history, one user of one logon.
  const std::string tonight = csv.substr(rows + past.size());
  const std::vector<std::string> lines = lines_of(dir.read("HIST.JSN"));
  ASSERT_EQ(4u, lines.size());
  const std::string generated_at =
      nlohmann::json::parse(lines[3])["generated_at"];
  EXPECT_EQ(0u, tonight.find(generated_at.substr(0, 10) + " " +
                             generated_at.substr(11, 8) + ",1,"))
      << tonight;
  EXPECT_EQ(1, std::count(tonight.begin(), tonight.end(), '\n'));
  EXPECT_EQ("\r\n", tonight.substr(tonight.size() - 2));
  EXPECT_EQ(2 + 4 * 17 - 1, std::count(tonight.begin(), tonight.end(), ','));
}

}  // namespace
}  // namespace e2e
