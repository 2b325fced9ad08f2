// The binary as a nightly job and a sysop's shell run it: -q, -C DIR,
// NO_COLOR, and form names in any letter case.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "e2e/e2e_support.h"

namespace e2e {
namespace {

// The literal is split because a hex escape takes in every hex digit after it: joined up, \x0351
// would be read as one character. The bytes are 0x03, '5' and '1': a colour code, then the count
// of 1. Finding them in a report shows that the user list was read and counted.
const std::string kUserCounted =
    "Number of Users: \x03"
    "51";

// Config.dat and the user list below `board`.
void write_board(const TempDir& dir, const std::string& board = ".") {
  // The board may lie several folders deep, such as dos/c/BBS, and the tests make none of them
  // beforehand, so this relies on dir.write to create them.
  dir.write(board + "/Config.dat",
            bbs_builder::config_record("DATA\\", "Night BBS"));
  // DATA here must match the data folder named in the record above, or the program would look for
  // the list elsewhere.
  dir.write(board + "/DATA/USER.LST", three_users());
}

// Standard error holds one reason line: `start`, then the system's words,
// which only POSIX spells as the test does; then the lines `then`, if any
// (POSIX: as they are; Windows: their count).
void expect_reason_line(const std::string& errors, const std::string& start,
                        const std::string& posix_reason,
                        const std::string& then = {}) {
  // On POSIX the whole of standard error is compared, so an extra line or a missing line end fails
  // too.
  if (!app_is_windows()) {
    EXPECT_EQ(start + posix_reason + "\n" + then, errors);
    return;
  }
  EXPECT_EQ(0u, errors.find(start)) << errors;
  // One line end for the reason and one for each line in `then`: with the line about Config.dat
  // there must be 2, with an empty `then` just 1.
  EXPECT_EQ(1 + std::count(then.begin(), then.end(), '\n'),
            std::count(errors.begin(), errors.end(), '\n'))
      << errors;
}

TEST(Quiet, ARunThatSucceedsPrintsNothing) {
  TempDir dir;
  write_board(dir);
  const RunResult result = run_app(dir.path(), {"-q", "STATS.ANS"});
  EXPECT_EQ(0, result.exit_status);
  EXPECT_EQ("", result.console);
  EXPECT_EQ("", result.errors);
  // Silence alone would also fit a run that did nothing, so the report itself has to hold the
  // count.
  EXPECT_NE(std::string::npos, dir.read("STATS.ANS").find(kUserCounted));
}

TEST(Quiet, EachFailureStillShowsItsMessageAndItsReason) {
  struct Case {
    const char* how;
    // When false the folder stays empty, so the search for Config.dat fails.
    bool board;
    std::vector<std::string> arguments;
    int status;
    std::string console;
    std::string reason_start;  // empty: no reason line
    std::string posix_reason;
  };
  // The console texts have no banner: -q drops it but keeps the error and usage lines. The reason
  // on standard error is the same kind of line as in a run without -q.
  const Case cases[] = {
      {"no Config.dat",
       false,
       {"-q", "STATS.ANS"},
       1,
       "  Error: Config.dat not found.\n"
       "  This program must be run from the main BBS directory.\n",
       "VAVUveve: Config.dat: ",
       "No such file or directory"},
      {"a report in a missing folder",
       true,
       {"--quiet", "none/STATS.ANS"},
       1,
       "  Error: could not open output file none/STATS.ANS.\n",
       "VAVUveve: " + posix_or_windows("none/STATS.ANS", "none\\STATS.ANS") +
           ": ",
       "No such file or directory"},
      {"no report name",
       true,
       {"-q"},
       1,
       "  Usage: VAVUveve <output-filename>\n",
       "VAVUveve: ",
       "no output file named (usage: VAVUveve [OPTION]... <output-filename>)"},
      {"an unknown option",
       true,
       {"-q", "--bogus", "STATS.ANS"},
       1,
       "  Error: unknown option --bogus.\n"
       "  Usage: VAVUveve <output-filename>\n",
       "VAVUveve: ",
       "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    if (c.board) {
      write_board(dir);
    }
    // Taken once the board is in place, so the comparison at the end shows that the failed run
    // neither left a partial report nor changed the board.
    const auto before = dir.snapshot();
    const RunResult result = run_app(dir.path(), c.arguments);
    EXPECT_EQ(c.status, result.exit_status);
    EXPECT_EQ(console_text(c.console), result.console);
    if (c.reason_start.empty()) {
      EXPECT_EQ("", result.errors);
    } else {
      // Without a board a second line says where Config.dat was looked for.
      const std::string looked =
          c.board ? ""
                  : "VAVUveve: looked for Config.dat in " + dir.path() +
                        "; run in the board's main folder, or name it with "
                        "-C DIR\n";
      expect_reason_line(result.errors, c.reason_start, c.posix_reason, looked);
    }
    EXPECT_EQ(before, dir.snapshot());
  }
}

TEST(Quiet, AReportThatCannotBeWrittenIsToldWith255) {
  if (app_is_windows()) {
    GTEST_SKIP() << "a POSIX device";
  }
  TempDir dir;
  write_board(dir);
  // /dev/full can be opened but refuses each write for lack of space. That takes the run past the
  // opening of the report, hence "could not write" and status 255, where a report that cannot be
  // opened gives "could not open" and status 1.
  const RunResult result = run_app(dir.path(), {"-q", "/dev/full"});
  EXPECT_EQ(255, result.exit_status);
  EXPECT_EQ("  Error: could not write output file /dev/full.\n",
            result.console);
  EXPECT_EQ("VAVUveve: /dev/full: No space left on device\n", result.errors);
}

TEST(Directory, TheRunGoesOnInTheFolderNamed) {
  struct Case {
    const char* how;
    std::string board;      // below the test's folder
    std::string directory;  // the value of -C; below the test's folder when
                            // `absolute`
    bool absolute;
    std::string drive_c;  // below the test's folder; empty: unset
  };
  // With the variable set to dos/c below the test's folder, C:\BBS becomes dos/c/BBS, where the
  // board was written. With it unset, c:\BBS is found as BBS in the folder the run starts in.
  const Case cases[] = {
      {"a relative name", "BBS", "BBS", false, ""},
      {"an absolute name", "srv/BBS", "srv/BBS", true, ""},
      {"a drive letter, placed by the variable", "dos/c/BBS", "C:\\BBS", false,
       "dos/c"},
      {"a drive letter, found below a parent folder", "BBS", "c:\\BBS", false,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    write_board(dir, c.board);
    RunOptions options;
    if (!c.drive_c.empty()) {
      options.environment = {{"VAVUVEVE_DRIVE_C", dir / c.drive_c}};
    }
    // A relative name is passed as it stands and is resolved from the test's folder, where the run
    // starts.
    const std::string directory = c.absolute ? dir / c.directory : c.directory;
    const RunResult result =
        run_app(dir.path(), {"-C", directory, "STATS.ANS"}, options);
    EXPECT_EQ(0, result.exit_status);
    EXPECT_EQ(console_text(kBanner + progress_lines(0, 2, 2)), result.console);
    EXPECT_EQ("", result.errors);
    // The report is named without a folder, so it must land in the board named by -C and not in
    // the starting folder, which the next check rules out.
    EXPECT_NE(std::string::npos,
              dir.read(c.board + "/STATS.ANS").find(kUserCounted));
    EXPECT_FALSE(dir.exists("STATS.ANS"));
  }
}

TEST(Directory, AFolderThatCannotBeEnteredEndsTheRun) {
  struct Case {
    const char* how;
    std::vector<std::string> arguments;
    std::string console;
    std::string reason_start;
    std::string posix_reason;  // and the note, if any
    // The default lets the cases that do not need the variable leave this out.
    bool drive_c = false;      // VAVUVEVE_DRIVE_C set to the test's folder
  };
  const Case cases[] = {
      {"missing",
       {"-C", "NOWHERE", "STATS.ANS"},
       kBanner + "  Error: could not enter directory NOWHERE.\n",
       "VAVUveve: NOWHERE: ",
       "No such file or directory"},
      {"a file",
       {"--directory=Config.dat", "STATS.ANS"},
       kBanner + "  Error: could not enter directory Config.dat.\n",
       "VAVUveve: Config.dat: ",
       "Not a directory"},
      {"missing, quiet",
       {"-q", "--directory", "NOWHERE", "STATS.ANS"},
       "  Error: could not enter directory NOWHERE.\n",
       "VAVUveve: NOWHERE: ",
       "No such file or directory"},
      {"a drive letter, placed by the variable",
       {"-C", "C:\\NOWHERE", "STATS.ANS"},
       kBanner + "  Error: could not enter directory C:\\NOWHERE.\n",
       "VAVUveve: " + posix_or_windows("'C:\\NOWHERE'", "C:\\NOWHERE") + ": ",
       "No such file or directory (tried {dir}/NOWHERE; "
       "VAVUVEVE_DRIVE_C={dir})",
       true},
      {"missing, before a view",
       {"-C", "NOWHERE", "--view", "Config.dat"},
       "",
       "VAVUveve: NOWHERE: ",
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    // The board gives each case something to go wrong with: Config.dat exists but is no folder,
    // the view would have a file to show, and STATS.ANS could be written here if the run carried
    // on after the failed -C.
    write_board(dir);
    RunOptions options;
    if (c.drive_c) {
      options.environment = {{"VAVUVEVE_DRIVE_C", dir.path()}};
    }
    std::string reason = c.posix_reason;
    // The path is known only at run time, so the marks are filled in here; the drive case has two.
    // Each search starts again from the beginning, so the loop ends only because the path does not
    // itself contain the mark, whose length is the 5 below.
    for (std::size_t at = reason.find("{dir}"); at != std::string::npos;
         at = reason.find("{dir}")) {
      reason.replace(at, 5, dir.path());
    }
    const auto before = dir.snapshot();
    const RunResult result = run_app(dir.path(), c.arguments, options);
    EXPECT_EQ(1, result.exit_status);
    EXPECT_EQ(console_text(c.console), result.console);
    // No further lines are passed, so the reason must be the only line on standard error.
    expect_reason_line(result.errors, c.reason_start, reason);
    EXPECT_EQ(before, dir.snapshot());
  }
}

TEST(NoColor, MakesTheViewTextUnlessAFormIsNamed) {
  // Byte 0xF0 is the identical-to sign in CP437, which both shown forms give as the UTF-8 bytes E2
  // 89 A1. Colour code 1 becomes 96 in the ansi form and vanishes from the text form, and the CR
  // LF becomes a single LF.
  const std::string coded =
      "\x03"
      "1Hello \xF0\r\n";
  const std::string text = "Hello \xE2\x89\xA1\n";
  const std::string ansi = "\x1b[0;40;96mHello \xE2\x89\xA1\x1b[0m\n";
  struct Case {
    const char* how;
    std::vector<std::pair<std::string, std::string>> environment;
    std::vector<std::string> arguments;
    std::string shown;
  };
  // Any value that is not empty counts, even "no", while an empty one acts as if unset. A form
  // named on the command line wins over the variable, whether it comes before or after --view.
  const Case cases[] = {
      {"unset", {}, {"--view", "HELLO.ANS"}, ansi},
      {"set", {{"NO_COLOR", "1"}}, {"--view", "HELLO.ANS"}, text},
      {"set to anything", {{"NO_COLOR", "no"}}, {"--view", "HELLO.ANS"}, text},
      {"empty", {{"NO_COLOR", ""}}, {"--view", "HELLO.ANS"}, ansi},
      {"set, ansi named",
       {{"NO_COLOR", "1"}},
       {"--view", "HELLO.ANS", "--format=ansi"},
       ansi},
      {"set, ANSI named in capitals",
       {{"NO_COLOR", "1"}},
       {"--format=ANSI", "--view", "HELLO.ANS"},
       ansi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    // No board is written: a view needs only the file it shows.
    dir.write("HELLO.ANS", coded);
    RunOptions options;
    options.environment = c.environment;
    const RunResult result = run_app(dir.path(), c.arguments, options);
    EXPECT_EQ(0, result.exit_status);
    EXPECT_EQ(c.shown, result.console);
    EXPECT_EQ("", result.errors);
  }
}

// Form names are taken in any letter case: the report's bytes are those of
// the form in lower case, and an unknown name is refused listing them all.
TEST(FormNames, AreTakenInAnyLetterCase) {
  TempDir dir;
  write_board(dir);
  // The report name "-" sends the report to standard output, so `console` holds the report and
  // `errors` the messages. The three runs also cover both ways of giving the value, after "=" and
  // as the next argument.
  const RunResult lower = run_app(dir.path(), {"--format=ansi", "-"});
  const RunResult upper = run_app(dir.path(), {"--format=ANSI", "-"});
  const RunResult mixed = run_app(dir.path(), {"--format", "Ansi", "-"});
  EXPECT_EQ(0, lower.exit_status);
  // The lower-case run is checked by itself first, since three runs that failed alike would also
  // be equal. Position 0 means that nothing, not even the banner, precedes the report.
  EXPECT_EQ(0u, lower.console.find("\x1b[0;40;92mSystem user statistics for "))
      << lower.console;
  for (const RunResult& result : {upper, mixed}) {
    EXPECT_EQ(0, result.exit_status);
    EXPECT_EQ(lower.console, result.console);
    EXPECT_EQ(lower.errors, result.errors);
  }
  // One letter too many shows that a name must match as a whole, not just begin with a known form.
  const RunResult unknown = run_app(dir.path(), {"--format=ANSII", "-"});
  EXPECT_EQ(1, unknown.exit_status);
  EXPECT_EQ("", unknown.console);
  // As standard output is kept for the report, the banner, error and usage lines go to standard
  // error, followed there by the reason. The name is told back in the capitals it was typed in.
  EXPECT_EQ(
      console_text(kBanner +
                   "  Error: unknown format ANSII (bbs, ansi, html, "
                   "text, ans, json, prom or csv).\n  Usage: VAVUveve "
                   "<output-filename>\nVAVUveve: unknown format ANSII (bbs, "
                   "ansi, html, text, ans, json, prom or csv)\n"),
      unknown.errors);
}

}  // namespace
}  // namespace e2e
