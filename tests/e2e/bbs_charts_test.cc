// The board's own bulletin with the board at a glance (--charts=bbs), on a
// board built from the record layouts whose every chart is known: the bytes
// in the board's colour codes, CP437 blocks and CR LF, what changed since
// the run before with --history, the bulletin as a terminal shows it through
// --view (pyte's screen, cell by cell), and the forms --charts does not name
// as they are without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "dates/civil_date.h"
#include "e2e/e2e_support.h"
#include "support/report_notation.h"

namespace e2e {
namespace {

using bbs_builder::User;
using testing_support::report_bytes;
using testing_support::report_notation;

// A user of the board: the days before today of the first logon and of the
// last call (none: never called), the recorded modem speed.
struct Planted {
  int first_logon_days;
  std::optional<int> last_call_days;
  std::uint16_t speed;
};

// One user in each band of the last call, the new users and callers of the
// last 1, 7 and 30 days 1, 2 and 3, every last call at 04:00 local time.
const Planted kPlanted[] = {
    {0, 0, 2400},    {3, 3, 9600},      {10, 10, 14400},
    {40, 40, 28800}, {400, 400, 33600}, {40, std::nullopt, 14400},
};

void write_board(const TempDir& dir, const Today& today) {
  std::vector<User> users(2);  // slots 0 and 1 never count
  for (const Planted& planted : kPlanted) {
    User user;
    user.first_logon_date = today.date_before(planted.first_logon_days);
    user.last_logon_time = planted.last_call_days
                               ? today.logon_before(*planted.last_call_days)
                               : 0;
    user.modem_speed = planted.speed;
    user.logons = 25;
    users.push_back(user);
  }
  dir.write("Config.dat", bbs_builder::config_record("DATA\\", "Glance BBS"));
  dir.write("DATA/USER.LST", bbs_builder::user_list(users));
}

struct Point {
  std::string label;
  std::int64_t users;
};

// A bar's blocks: its share of 40 beside the highest count, rounded half
// up, at least one for a count above 0.
std::size_t blocks_of(std::int64_t users, std::int64_t most) {
  if (users == 0) {
    return 0;
  }
  return static_cast<std::size_t>(
      std::max<std::int64_t>(1, (users * 40 + most / 2) / most));
}

// A chart in the report's notation, "#" for a block: after an empty line
// its title, a line for each point (its label padded to the longest, its
// bar, its count), and its scale.
std::string chart(const std::string& title, const std::vector<Point>& points) {
  std::size_t width = 0;
  std::int64_t most = 0;
  for (const Point& point : points) {
    width = std::max(width, point.label.size());
    most = std::max(most, point.users);
  }
  std::string lines = "\n  ^3" + title + "^0\n";
  for (const Point& point : points) {
    std::string label = point.label;
    label.resize(width, ' ');
    lines += "    ^1" + label + " ^6" +
             std::string(blocks_of(point.users, most), '#') + " ^5" +
             std::to_string(point.users) + "^0\n";
  }
  return lines + "    ^1scale: 40 blocks = " + std::to_string(most) + "^0\n";
}

// The years of kPlanted's first logons, which hang on today's date.
std::vector<Point> year_points(const Today& today) {
  std::map<std::int64_t, std::int64_t> years;
  for (const Planted& planted : kPlanted) {
    ++years[dates::civil_from_days(today.local_day - planted.first_logon_days)
                .year];
  }
  std::vector<Point> points;
  for (std::int64_t year = years.begin()->first; year <= years.rbegin()->first;
       ++year) {
    points.push_back({std::to_string(year), years[year]});
  }
  return points;
}

std::vector<Point> weekday_points(const Today& today) {
  std::vector<Point> points = {{"Mon", 0}, {"Tue", 0}, {"Wed", 0}, {"Thu", 0},
                               {"Fri", 0}, {"Sat", 0}, {"Sun", 0}};
  for (const Planted& planted : kPlanted) {
    if (planted.last_call_days) {
      // Day 0, 1970-01-01, was a Thursday.
      const std::int64_t day = today.local_day - *planted.last_call_days;
      ++points[static_cast<std::size_t>((day % 7 + 7 + 3) % 7)].users;
    }
  }
  return points;
}

std::vector<Point> hour_points() {
  std::vector<Point> points;
  for (int hour = 0; hour < 24; ++hour) {
    points.push_back({std::to_string(hour), hour == 4 ? 5 : 0});
  }
  return points;
}

// The board at a glance of the board write_board writes, in the notation.
std::string glance_notation(const Today& today) {
  return chart("Users by year of first logon", year_points(today)) +
         chart("Users by last call", {{"today", 1},
                                      {"2-7 days", 1},
                                      {"8-30 days", 1},
                                      {"31-365 days", 1},
                                      {"longer", 1},
                                      {"never", 1}}) +
         chart("Users by recorded modem speed (bits/s)", {{"to 2400", 1},
                                                          {"9600", 1},
                                                          {"14400", 2},
                                                          {"28800", 1},
                                                          {"33600", 1},
                                                          {"faster", 0}}) +
         chart("New users (first logon within)",
               {{"1 day", 1}, {"7 days", 2}, {"30 days", 3}}) +
         chart("Callers (last call within)",
               {{"1 day", 1}, {"7 days", 2}, {"30 days", 3}}) +
         chart("Users by hour of last call (local time)", hour_points()) +
         chart("Users by weekday of last call", weekday_points(today));
}

// What the history line kEarlierRun gives beside this run's six users of
// 25 logons each.
// A JSON report without the figures that follow the clock's second: the
// run's time and the day counts.
std::string without_the_clock(const std::string& json) {
  nlohmann::json report = nlohmann::json::parse(json);
  report.erase("generated_at");
  report["statistics"].erase("days_since_first_logon");
  report["statistics"].erase("days_since_last_logon");
  return report.dump(2);
}

const std::string kEarlierRun =
    "{\"generated_at\":\"2026-12-20T04:30:00+00:00\",\"user_count\":2,"
    "\"statistics\":{\"logons\":{\"total\":10}}}\n";
const std::string kSinceEarlierRun =
    "\n  ^3Since the previous run (2026-12-20 04:30 +00:00)^0\n"
    "    ^1users added ^54^0\n"
    "    ^1calls       ^5140^0\n";

// The bulletin's bytes of a text in the notation: "#" is CP437's full block.
std::string bulletin_bytes(const std::string& notation) {
  std::string bytes = report_bytes(notation);
  std::replace(bytes.begin(), bytes.end(), '#', '\xDB');
  return bytes;
}

// Every line ends with CR LF, and no CR stands alone.
bool ends_lines_with_cr_lf(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const bool lone_lf = bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r');
    const bool lone_cr =
        bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n');
    if (lone_lf || lone_cr) {
      return false;
    }
  }
  return !bytes.empty() && bytes.back() == '\n';
}

// The widest line's columns, colour codes left out: a CP437 byte is a
// column.
std::size_t widest_line(const std::string& bytes) {
  std::size_t widest = 0;
  std::size_t columns = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x03') {
      ++i;
    } else if (bytes[i] == '\r' || bytes[i] == '\n') {
      columns = 0;
    } else {
      widest = std::max(widest, ++columns);
    }
  }
  return widest;
}

class BbsCharts : public testing::Test {
 protected:
  void SetUp() override {
    write_board(dir_, today_);
    options_.tz = today_.tz;
  }

  // The report `name` after a run with `arguments` and the report's name.
  std::string report(std::vector<std::string> arguments,
                     const std::string& name = "STATS.BBS") {
    arguments.insert(arguments.begin(), "-q");
    arguments.push_back(name);
    const RunResult run = run_app(dir_.path(), arguments, options_);
    EXPECT_EQ(0, run.exit_status) << run.errors;
    EXPECT_EQ("", run.errors);
    return dir_.read(name);
  }

  const Today today_;
  TempDir dir_;
  RunOptions options_;
};

TEST_F(BbsCharts, TheBulletinEndsWithTheGlanceInTheBoardsColours) {
  const std::string plain = report({});
  // The report alone ends with its last line, the ratio's.
  ASSERT_NE(std::string::npos,
            report_notation(plain).rfind("\n    ^1Ratio:     "));
  EXPECT_EQ('\n', report_notation(plain).back());
  const std::string glance = glance_notation(today_);
  const std::string charted = report({"--charts=bbs"});
  EXPECT_EQ(report_notation(plain + bulletin_bytes(glance)),
            report_notation(charted));
  EXPECT_EQ(plain + bulletin_bytes(glance), charted);
  EXPECT_TRUE(ends_lines_with_cr_lf(charted));
  EXPECT_GE(79u, widest_line(charted));
  // A form named in any letter case, among others.
  EXPECT_EQ(charted, report({"--charts=text,BBS"}));
  EXPECT_EQ(charted, report({"--charts=ans", "--charts=bbs"}));
}

TEST_F(BbsCharts, WithTheHistoryTheBulletinSaysWhatChangedSinceTheRunBefore) {
  const std::string plain = report({});
  dir_.write("HIST.JSN", kEarlierRun);
  const std::string charted = report({"--charts=bbs", "--history=HIST.JSN"});
  EXPECT_EQ(report_notation(plain + bulletin_bytes(glance_notation(today_) +
                                                   kSinceEarlierRun)),
            report_notation(charted));
  EXPECT_TRUE(ends_lines_with_cr_lf(charted));
  EXPECT_GE(79u, widest_line(charted));
  // The history's first run.
  const std::string first =
      report({"--charts=bbs", "--history=NEW.JSN"}, "FIRST.BBS");
  EXPECT_EQ(report_notation(
                plain + bulletin_bytes(
                            glance_notation(today_) +
                            "\n  ^3Since the previous run^0\n"
                            "    ^1none: the history holds no run before this "
                            "one^0\n")),
            report_notation(first));
  // Without charts for the bulletin, the history changes none of its bytes.
  dir_.write("HIST.JSN", kEarlierRun);
  EXPECT_EQ(plain, report({"--history=HIST.JSN"}, "HIST.BBS"));
  dir_.write("HIST.JSN", kEarlierRun);
  EXPECT_EQ(plain, report({"--charts", "--history=HIST.JSN"}, "HIST.BBS"));
}

// The other forms with the glance end as the bulletin does: with the
// history, what changed since the run before, after the glance.
TEST_F(BbsCharts, EveryFormWithTheGlanceSaysWhatChangedSinceTheRunBefore) {
  struct Case {
    const char* form;
    const char* file;
    const char* heading;  // as the form writes the heading's text
  };
  for (const Case& c : {Case{"text", "S.TXT",
                             "  Since the previous run "
                             "(2026-12-20 04:30 +00:00)\n"},
                        Case{"ans", "S.ANS",
                             "Since the previous run "
                             "(2026-12-20 04:30 +00:00)"},
                        Case{"ansi", "S.ANSI",
                             "Since the previous run "
                             "(2026-12-20 04:30 +00:00)"}}) {
    SCOPED_TRACE(c.form);
    const std::string format = std::string("--format=") + c.form;
    dir_.write("HIST.JSN", kEarlierRun);
    const std::string charted =
        report({format, "--charts", "--history=HIST.JSN"}, c.file);
    const std::size_t glance = charted.find("New users (first logon within)");
    const std::size_t since = charted.find(c.heading);
    ASSERT_NE(std::string::npos, glance);
    ASSERT_NE(std::string::npos, since);
    EXPECT_LT(glance, since);
    EXPECT_NE(std::string::npos, charted.find("users added", since));
    // Without the glance, no word of it.
    dir_.write("HIST.JSN", kEarlierRun);
    EXPECT_EQ(std::string::npos, report({format, "--history=HIST.JSN"}, c.file)
                                     .find("Since the previous run"));
  }
}

TEST_F(BbsCharts, WithoutBbsAmongTheFormsTheBulletinIsAsWithoutCharts) {
  const std::string plain = report({});
  EXPECT_EQ(std::string::npos, plain.find("Users by"));
  for (const std::vector<std::string>& charts :
       {std::vector<std::string>{"--charts"},
        {"--charts=ansi,ans,text"},
        {"--charts=ans"},
        {"--charts", "--charts"}}) {
    SCOPED_TRACE(charts.back());
    EXPECT_EQ(plain, report(charts));
  }
}

TEST_F(BbsCharts, TheFormsNamedGetTheGlanceAndTheOthersNone) {
  const std::string ans_plain = report({"--format=ans"}, "PLAIN.ANS");
  const std::string text_plain = report({"--format=text"}, "PLAIN.TXT");
  const std::string ansi_plain = report({"--format=ansi"}, "PLAIN.ANSI");
  const std::string ans_charted =
      report({"--format=ans", "--charts"}, "CHARTED.ANS");
  const std::string text_charted =
      report({"--format=text", "--charts"}, "CHARTED.TXT");
  ASSERT_NE(ans_plain, ans_charted);
  ASSERT_NE(text_plain, text_charted);
  // The text form's glance: the bulletin's without its codes, in UTF-8.
  EXPECT_EQ(0u, text_charted.find(text_plain));
  std::string blocks;
  for (int i = 0; i < 13; ++i) {
    blocks += "\u2588";
  }
  EXPECT_NE(std::string::npos,
            text_charted.find("\n  New users (first logon within)\n"
                              "    1 day   " +
                              blocks + " 1\n"))
      << text_charted;
  // --charts=ans: the ans form as with --charts, the others as without.
  const RunResult run =
      run_app(dir_.path(),
              {"-q", "--charts=ans", "--format=ans", "-o", "text:ANS.TXT", "-o",
               "ansi:ANS.ANSI", "-o", "bbs:ANS.BBS", "ANS.ANS"},
              options_);
  ASSERT_EQ(0, run.exit_status) << run.errors;
  EXPECT_EQ(ans_charted, dir_.read("ANS.ANS"));
  EXPECT_EQ(text_plain, dir_.read("ANS.TXT"));
  EXPECT_EQ(ansi_plain, dir_.read("ANS.ANSI"));
  EXPECT_EQ(report({}), dir_.read("ANS.BBS"));
  // json and html are the same whatever --charts names. The JSON's clock
  // figures (the run's time, the day counts) follow the second, so they are
  // set aside; the page shows the time to the minute: a pair of runs the
  // minute turns over in is run again.
  for (const std::string form : {"json", "html"}) {
    SCOPED_TRACE(form);
    std::string without;
    std::string with;
    for (int pair = 0; pair < 3 && (pair == 0 || without != with); ++pair) {
      dir_.write("H1", kEarlierRun);
      dir_.write("H2", kEarlierRun);
      without = report({"--format=" + form, "--history=H1"}, "WITHOUT");
      with = report(
          {"--format=" + form, "--charts=bbs,ans,ansi,text", "--history=H2"},
          "WITH");
      if (form == "json") {
        without = without_the_clock(without);
        with = without_the_clock(with);
      }
    }
    EXPECT_EQ(without, with);
  }
}

TEST_F(BbsCharts, ABadListIsAUsageErrorAndWritesNothing) {
  const RunResult run =
      run_app(dir_.path(), {"-q", "--charts=bbs,bbz", "STATS.BBS"}, options_);
  EXPECT_EQ(1, run.exit_status);
  EXPECT_EQ(console_text("  Error: unknown form bbz in --charts (did you mean "
                         "bbs?).\n"
                         "  Usage: VAVUveve <output-filename>\n"),
            run.console);
  EXPECT_EQ(console_text(
                "VAVUveve: unknown form bbz in --charts (did you mean bbs?)\n"),
            run.errors);
  EXPECT_FALSE(dir_.exists("STATS.BBS"));
}

// The ANSI view of a bulletin on pyte's screen, 132 columns wide so that no
// row wraps: no row past 79 columns, and the glance's rows, the last on the
// screen, each cell's character and colour as the notation (argv[2]) says:
// ^ and a digit a colour code, # a block, the colours of the default
// palette as pyte names them (a bright colour is bold).
const char kScreenCheck[] = R"(import sys
try:
    import pyte
except ImportError:
    sys.exit(77)
COLOURS = {"0": ("white", False), "1": ("cyan", True), "3": ("green", True),
           "5": ("magenta", True), "6": ("blue", True)}
with open(sys.argv[1], encoding="utf-8") as f:
    ansi = f.read()
with open(sys.argv[2], encoding="ascii") as f:
    want = f.read().split("\n")[:-1]
rows = ansi.count("\n") + 1
screen = pyte.Screen(132, rows)
screen.set_mode(pyte.modes.LNM)
pyte.Stream(screen).feed(ansi)
shown = ["".join(screen.buffer[r][c].data for c in range(132)).rstrip()
         for r in range(rows)]
faults = ["row %d is %d columns wide" % (r + 1, len(line))
          for r, line in enumerate(shown) if len(line) > 79]
if len(want) < 2 or rows <= len(want):
    faults.append("%d rows on the screen for %d of the glance"
                  % (rows, len(want)))
first = rows - 1 - len(want)
for r, line in enumerate(want):
    row, column, colour = first + r, 0, "0"
    i = 0
    while i < len(line):
        if line[i] == "^":
            colour = line[i + 1]
            i += 2
            continue
        char = "\u2588" if line[i] == "#" else line[i]
        cell = screen.buffer[row][column]
        seen = (cell.fg, cell.bold)
        if cell.data != char or (char != " " and seen != COLOURS[colour]):
            faults.append("row %d, column %d: %r in %s, not %r in %s"
                          % (row + 1, column + 1, cell.data, seen, char,
                             COLOURS[colour]))
        column += 1
        i += 1
    if len(shown[row]) > column:
        faults.append("row %d goes on past column %d: %r"
                      % (row + 1, column, shown[row]))
print("\n".join(faults[:20]))
print("%d rows, %d of them the glance's" % (rows, len(want)))
sys.exit(1 if faults else 0)
)";

TEST_F(BbsCharts, TheViewShowsTheGlanceInTheBoardsColours) {
  dir_.write("HIST.JSN", kEarlierRun);
  report({"--charts=bbs", "--history=HIST.JSN"});
  const RunResult view = run_app(dir_.path(), {"--view", "STATS.BBS"});
  ASSERT_EQ(0, view.exit_status) << view.errors;
  dir_.write("view.ansi", view.console);
  dir_.write("glance.txt", glance_notation(today_) + kSinceEarlierRun);
  // Its exit status 77 when python3-pyte is missing.
  std::string output;
  const int status = python_status(
      dir_, kScreenCheck,
      "'" + dir_ / "view.ansi" + "' '" + dir_ / "glance.txt" + "'", &output);
  if (status == 77 && !under_ci()) {
    GTEST_SKIP() << "python3-pyte is not installed";
  }
  EXPECT_EQ(0, status) << output;
}

}  // namespace
}  // namespace e2e
