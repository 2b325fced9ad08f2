// Standard error as systemd's journal reads it: with JOURNAL_STREAM naming
// standard error, each line starts with its priority; otherwise the lines
// are as on any standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs_builder.h"
#include "e2e/e2e_support.h"

namespace e2e {
namespace {

using Journal = RunOptions::Journal;

void write_board(const TempDir& dir) {
  dir.write("Config.dat", bbs_builder::config_record("DATA\\", "Log BBS"));
  dir.write("DATA/USER.LST", three_users());
}

// The lines of standard error a run gives, as the cases spell them: each
// line of `text` prefixed with `<P>` where the journal is standard error.
std::string lines(const std::vector<std::pair<char, std::string>>& text,
                  bool journal) {
  std::string all;
  for (const auto& [priority, line] : text) {
    all += journal ? std::string("<") + priority + ">" + line : line;
  }
  return all;
}

// Windows has no journal: JOURNAL_STREAM naming standard error changes
// nothing there.
TEST(Journal, WindowsLinesCarryNoPriority) {
  if (!app_is_windows()) {
    GTEST_SKIP() << "the journal is systemd's";
  }
  RunOptions options;
  options.journal = Journal::kStandardError;
  TempDir dir;
  const RunResult result = run_app(dir.path(), {"STATS.ANS", "B.ANS"}, options);
  EXPECT_EQ(1, result.exit_status);
  EXPECT_EQ(0u, result.errors.find("VAVUveve: ignored: B.ANS"))
      << result.errors;
  EXPECT_EQ(std::string::npos, result.errors.find('<')) << result.errors;
}

TEST(Journal, EachLineOnStandardErrorStartsWithItsPriority) {
  if (app_is_windows()) {
    GTEST_SKIP() << "the journal is systemd's";
  }
  struct Case {
    const char* name;
    Journal journal;
    bool prefixed;
  };
  const Case cases[] = {
      {"standard error is the journal", Journal::kStandardError, true},
      {"JOURNAL_STREAM names another file", Journal::kOtherFile, false},
      {"JOURNAL_STREAM unset", Journal::kUnset, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.journal = c.journal;

    // A failure: the console's text stays on standard output as it is.
    TempDir empty;
    const RunResult failed = run_app(empty.path(), {"STATS.ANS"}, options);
    EXPECT_EQ(1, failed.exit_status);
    EXPECT_EQ(kBanner +
                  "  Error: Config.dat not found.\n"
                  "  This program must be run from the main BBS directory.\n",
              failed.console);
    EXPECT_EQ(
        lines({{'3', "VAVUveve: Config.dat: No such file or directory\n"},
               {'3', "VAVUveve: looked for Config.dat in " + empty.path() +
                         "; run in the board's main folder, or name it "
                         "with -C DIR\n"}},
              c.prefixed),
        failed.errors);

    // A report on standard output: the console's text goes to standard
    // error, beside the warnings of ignored arguments and a damaged
    // history. The progress line, which has no line end off a terminal,
    // is ended before the warning after it.
    TempDir dir;
    write_board(dir);
    dir.write("H.JSN", std::string("not a run\n"));
    const RunResult run =
        run_app(dir.path(), {"--history=H.JSN", "-", "B.ANS"}, options);
    EXPECT_EQ(0, run.exit_status) << run.errors;
    EXPECT_NE(std::string::npos, run.console.find("Log BBS"));
    EXPECT_EQ(lines({{'6', "\n"},
                     {'6', "VAVUveve program\n"},
                     {'4', "VAVUveve: ignored: B.ANS\n"},
                     {'6', progress_lines(0, 2, 2) + (c.prefixed ? "\n" : "")},
                     {'4',
                      "VAVUveve: H.JSN: skipped line 1, which is damaged "
                      "(not a run's line); remove or mend that line, "
                      "the history's other lines are kept\n"}},
                    c.prefixed),
              run.errors);
  }
}

}  // namespace
}  // namespace e2e
