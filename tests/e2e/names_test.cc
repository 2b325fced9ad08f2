// Names that would drive a terminal (escape sequences, line ends, C1 bytes),
// from a hostile Config.dat or the command line: standard error keeps one
// quoted line per failure, a terminal sees them without their control
// characters, and a pipe gets the console's bytes as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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

// `text` with each "{dir}" as the test's folder `dir` as this suite names
// it, each "{dir\}" as the same with backslashes (a host folder named by a
// variable, as the Windows program shows it) and each "{cwd}" as the
// program tells it when run there.
std::string with_folders(std::string text, const std::string& dir) {
  std::string backslashed = dir;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  const std::pair<std::string, std::string> folders[] = {
      {"{dir}", dir},
      {"{dir\\}", backslashed},
      {"{cwd}", current_folder_of_app(dir)}};
  for (const auto& [mark, folder] : folders) {
    for (std::size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + folder.size())) {
      text.replace(at, mark.size(), folder);
    }
  }
  return text;
}

// Names in reason lines as the platform's shell reads them: a POSIX shell's
// words, or cmd's (double quotes where cmd would take a character for syntax
// or a word's end, a quote doubled, controls as '?', every separator a
// backslash). The POSIX lines are whole; the Windows program's have Wine's
// words for the reason, so their start (up to the words), their end (from
// the note) and their count are compared.
TEST(QuotedNames, AsThePlatformsShellReadsThem) {
  struct Case {
    const char* how;
    std::string board;           // the folder run in, below the test's
    std::string data_directory;  // in Config.dat; empty: no board at all
    std::vector<std::string> arguments;
    std::string drive_c;  // VAVUVEVE_DRIVE_C below the test's folder
    std::string console;  // after the banner
    std::string posix_start;
    std::string windows_start;
    std::string posix_end;  // after the system's words: the note, the line
                            // end and any further line
    std::string windows_end;
  };
  const std::string kLookedFor =
      "; run in the board's main folder, or name it with -C DIR\n";
  const Case cases[] = {
      {"a space",
       "BBS",
       "DATA\\",
       {"MY DIR/R.ANS"},
       "",
       "  Error: could not open output file MY DIR/R.ANS.\n",
       "VAVUveve: 'MY DIR/R.ANS': ",
       "VAVUveve: \"MY DIR\\R.ANS\": ",
       "\n",
       "\n"},
      {"&",
       "BBS",
       "DATA\\",
       {"A&B/R.ANS"},
       "",
       "  Error: could not open output file A&B/R.ANS.\n",
       "VAVUveve: 'A&B/R.ANS': ",
       "VAVUveve: \"A&B\\R.ANS\": ",
       "\n",
       "\n"},
      {"%, which a POSIX shell takes as it is",
       "BBS",
       "DATA\\",
       {"100%/R.ANS"},
       "",
       "  Error: could not open output file 100%/R.ANS.\n",
       "VAVUveve: 100%/R.ANS: ",
       "VAVUveve: \"100%\\R.ANS\": ",
       "\n",
       "\n"},
      {"a quote, doubled for cmd",
       "BBS",
       "DATA\\",
       {"NO\"NE/R.ANS"},
       "",
       "  Error: could not open output file NO\"NE/R.ANS.\n",
       "VAVUveve: 'NO\"NE/R.ANS': ",
       "VAVUveve: \"NO\"\"NE\\R.ANS\": ",
       "\n",
       "\n"},
      {"a control byte",
       "BBS",
       "DATA\\",
       {"A\x01"
        "B/R.ANS"},
       "",
       "  Error: could not open output file A\x01"
       "B/R.ANS.\n",
       "VAVUveve: 'A'$'\\001''B/R.ANS': ",
       "VAVUveve: A?B\\R.ANS: ",
       "\n",
       "\n"},
      {"UTF-8 text",
       "BBS",
       "DATA\\",
       {"M\u00DCLL/R.ANS"},
       "",
       "  Error: could not open output file M\u00DCLL/R.ANS.\n",
       "VAVUveve: M\u00DCLL/R.ANS: ",
       "VAVUveve: M\u00DCLL\\R.ANS: ",
       "\n",
       "\n"},
      {"CP437 from Config.dat: 0x8E (A umlaut) where the C1 controls lie, "
       "0xE1 (sharp s) kept for the console to show",
       "BBS",
       "\x8ERGER\\STRA\xE1"
       "E\\",
       {"R.ANS"},
       "",
       "  Error: could not open user list \x8ERGER\\STRA\xE1"
       "E\\USER.LST.\n",
       "VAVUveve: ''$'\\216''RGER\\STRA'$'\\341''E\\USER.LST': ",
       "VAVUveve: ?RGER\\STRA\xE1"
       "E\\USER.LST: ",
       "\n",
       "\n"},
      {"a tried path joined by slashes, its folder named by the variable",
       "BBS",
       "DATA\\",
       {"-C", "C:\\NOWHERE\\SUB", "R.ANS"},
       "DRIVE C",
       "  Error: could not enter directory C:\\NOWHERE\\SUB.\n",
       "VAVUveve: 'C:\\NOWHERE\\SUB': ",
       "VAVUveve: C:\\NOWHERE\\SUB: ",
       " (tried '{dir}/DRIVE C/NOWHERE/SUB'; VAVUVEVE_DRIVE_C='{dir}/DRIVE "
       "C')\n",
       " (tried \"{dir\\}\\DRIVE C\\NOWHERE\\SUB\"; VAVUVEVE_DRIVE_C="
       "\"{dir\\}\\DRIVE C\")\n"},
      {"tried paths in the run's folders, each joined by slashes",
       "BBS",
       "C:\\BBS\\DATA\\",
       {"C:\\BBS\\GFILES\\R.ANS"},
       "",
       "  Error: could not open output file C:\\BBS\\GFILES\\R.ANS.\n",
       "VAVUveve: 'C:\\BBS\\GFILES\\R.ANS': ",
       "VAVUveve: C:\\BBS\\GFILES\\R.ANS: ",
       " (tried {dir}/BBS/BBS/GFILES/R.ANS through {dir}/BBS/GFILES/R.ANS; "
       "or set VAVUVEVE_DRIVE_C to the host folder that stands for the "
       "drive)\n",
       " (tried {cwd}\\BBS\\BBS\\GFILES\\R.ANS through {cwd}\\BBS\\GFILES\\"
       "R.ANS; or set VAVUVEVE_DRIVE_C to the host folder that stands for "
       "the drive)\n"},
      {"the folder Config.dat was looked for in",
       "MY BBS",
       "",
       {"R.ANS"},
       "",
       "  Error: Config.dat not found.\n"
       "  This program must be run from the main BBS directory.\n",
       "VAVUveve: Config.dat: ",
       "VAVUveve: Config.dat: ",
       "\nVAVUveve: looked for Config.dat in '{dir}/MY BBS'" + kLookedFor,
       "\nVAVUveve: looked for Config.dat in \"{cwd}\\MY BBS\"" + kLookedFor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    dir.make_dir(c.board);
    if (!c.data_directory.empty()) {
      dir.write(c.board + "/Config.dat",
                bbs_builder::config_record(c.data_directory, "Quote BBS"));
      dir.write(c.board + "/DATA/USER.LST", three_users());
    }
    RunOptions options;
    if (!c.drive_c.empty()) {
      dir.make_dir(c.drive_c);
      options.environment = {{"VAVUVEVE_DRIVE_C", dir / c.drive_c}};
    }
    const auto before = dir.snapshot();
    const RunResult result = run_app(dir / c.board, c.arguments, options);
    EXPECT_EQ(1, result.exit_status);
    EXPECT_EQ(console_text(kBanner + c.console), result.console);
    if (!app_is_windows()) {
      EXPECT_EQ(c.posix_start + "No such file or directory" +
                    with_folders(c.posix_end, dir.path()),
                result.errors);
    } else {
      const std::string start = console_text(c.windows_start);
      const std::string end =
          console_text(with_folders(c.windows_end, dir.path()));
      ASSERT_GE(result.errors.size(), start.size() + end.size())
          << result.errors;
      EXPECT_EQ(start, result.errors.substr(0, start.size()));
      EXPECT_EQ(end, result.errors.substr(result.errors.size() - end.size()));
      EXPECT_EQ(std::count(end.begin(), end.end(), '\n'),
                std::count(result.errors.begin(), result.errors.end(), '\n'))
          << result.errors;
    }
    EXPECT_EQ(before, dir.snapshot());
  }
}

}  // namespace
}  // namespace e2e
