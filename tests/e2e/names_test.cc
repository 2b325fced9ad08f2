// Names that would drive a terminal (escape sequences, line ends, C1 bytes),
// from a hostile Config.dat or the command line: standard error keeps one
// quoted line per failure, a terminal sees them without their control
// characters, and a pipe gets the console's bytes as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bbs_builder.h"
#include "e2e/e2e_support.h"

namespace e2e {
namespace {

// A data folder holding an OSC that sets the window title, a CSI that clears
// the screen, a line end and a raw 0x9B (CSI for an 8-bit terminal).
const std::string kHostileFolder =
    "A\x1b]0;title\aB\x1b[2JC\r\nD\x9b"
    "1mE\\";
const std::string kHostileList = kHostileFolder + "USER.LST";
const std::string kListQuoted =
    "'A'$'\\033'']0;title'$'\\a''B'$'\\033''[2JC'$'\\r\\n''D'$'\\233''1mE\\"
    "USER.LST'";
// For cmd: each control and the 0x9B as '?', in quotes for the ';' and '['.
const std::string kListQuotedForCmd = "\"A?]0;title?B?[2JC??D?1mE\\USER.LST\"";
const std::string kListShown = "A?]0;title?B?[2JC??D?1mE\\USER.LST";

// A report in a missing folder whose name sets a colour and ends a line.
const std::string kHostileReport = "r\x1b[31m\n/x.ans";
const std::string kReportQuoted = "'r'$'\\033''[31m'$'\\n''/x.ans'";
// For cmd, with the one separator.
const std::string kReportQuotedForCmd = "\"r?[31m?\\x.ans\"";
const std::string kReportShown = "r?[31m?/x.ans";

std::string list_error(const std::string& path) {
  return "  Error: could not open user list " + path + ".\n";
}

std::string report_error(const std::string& name) {
  return "  Error: could not open output file " + name + ".\n";
}

// Standard error holds exactly `lines` lines, each starting "VAVUveve: " or
// a console text, and no byte a terminal would obey but the line ends.
void expect_clean_lines(const std::string& errors, int lines) {
  EXPECT_EQ(lines, std::count(errors.begin(), errors.end(), '\n')) << errors;
  for (std::size_t i = 0; i < errors.size(); ++i) {
    const auto byte = static_cast<unsigned char>(errors[i]);
    const bool line_end =
        byte == '\n' ||
        (byte == '\r' && i + 1 < errors.size() && errors[i + 1] == '\n');
    EXPECT_TRUE(line_end || (byte >= 0x20 && byte < 0x7F))
        << "byte " << static_cast<int>(byte) << " at " << i << " of " << errors;
  }
}

TEST(HostileNames, StayOnOneQuotedLineAndOffTheTerminal) {
  struct Case {
    const char* how;
    std::string data_directory;
    std::string report;  // the argument
    Stdout stdout_mode;
    std::string console;  // after the banner; empty: no banner either
    // Standard error up to the system's reason for the missing file.
    std::string errors_before_reason;
  };
  const Case cases[] = {
      {"a data folder, on a pipe: the console's bytes as they are",
       kHostileFolder, "STATS.ANS", Stdout::kCaptured, list_error(kHostileList),
       "VAVUveve: " + posix_or_windows(kListQuoted, kListQuotedForCmd) + ": "},
      {"a data folder, on a terminal", kHostileFolder, "STATS.ANS",
       Stdout::kTerminal, list_error(kListShown),
       "VAVUveve: " + posix_or_windows(kListQuoted, kListQuotedForCmd) + ": "},
      {"a report name, on a pipe", "DATA\\", kHostileReport, Stdout::kCaptured,
       report_error(kHostileReport),
       "VAVUveve: " + posix_or_windows(kReportQuoted, kReportQuotedForCmd) +
           ": "},
      {"a report name, on a terminal", "DATA\\", kHostileReport,
       Stdout::kTerminal, report_error(kReportShown),
       "VAVUveve: " + posix_or_windows(kReportQuoted, kReportQuotedForCmd) +
           ": "},
      {"the report to standard output: the console on standard error",
       kHostileFolder, "-", Stdout::kCaptured, "",
       kBanner + list_error(kListShown) + "VAVUveve: " +
           posix_or_windows(kListQuoted, kListQuotedForCmd) + ": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    if (c.stdout_mode == Stdout::kTerminal && app_is_windows()) {
      continue;  // Wine does not take a pseudo-terminal for a console
    }
    TempDir dir;
    dir.write("Config.dat",
              bbs_builder::config_record(c.data_directory, "Test BBS"));
    dir.write("DATA/USER.LST", three_users());
    const auto before = dir.snapshot();
    RunOptions options;
    options.stdout_mode = c.stdout_mode;
    const RunResult result = run_app(dir.path(), {c.report}, options);
    EXPECT_EQ(1, result.exit_status);
    EXPECT_EQ(c.console.empty() ? "" : console_text(kBanner + c.console),
              result.console);
    if (app_is_windows()) {  // the system's words are Windows' own
      const std::string start = console_text(c.errors_before_reason);
      EXPECT_EQ(start, result.errors.substr(0, start.size()));
    } else {
      EXPECT_EQ(c.errors_before_reason + "No such file or directory\n",
                result.errors);
    }
    const int console_lines = c.console.empty() ? 3 : 0;  // banner, message
    expect_clean_lines(result.errors, console_lines + 1);
    EXPECT_EQ(before, dir.snapshot());
  }
}

TEST(QuotedNames, ViewNamesItsFileAndStandardOutputAsGnuToolsDo) {
  struct Case {
    const char* how;
    std::string file;  // --view's argument
    Stdout stdout_mode;
    int exit_status;
    std::string errors_before_reason;
    std::string reason;  // on POSIX
  };
  const Case cases[] = {
      {"a missing file with a space", "MY FILE.ANS", Stdout::kCaptured, 1,
       "VAVUveve: " + posix_or_windows("'MY FILE.ANS'", "\"MY FILE.ANS\"") +
           ": ",
       "No such file or directory\n"},
      {"standard output full", "STATS.ANS", Stdout::kFull, 255,
       "VAVUveve: " +
           posix_or_windows("'standard output'", "\"standard output\"") + ": ",
       "No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    dir.write("STATS.ANS", std::string("\x03"
                                       "3Hello\r\n"));
    RunOptions options;
    options.stdout_mode = c.stdout_mode;
    const RunResult result = run_app(dir.path(), {"--view", c.file}, options);
    EXPECT_EQ(c.exit_status, result.exit_status);
    if (app_is_windows()) {
      const std::string start = c.errors_before_reason;
      EXPECT_EQ(start, result.errors.substr(0, start.size()));
    } else {
      EXPECT_EQ(c.errors_before_reason + c.reason, result.errors);
    }
  }
}

}  // namespace
}  // namespace e2e
