// The run as a whole, on in-memory files with a fixed clock.
#include "main/run.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "dates/civil_date.h"
#include "render/render.h"
#include "support/fake_platform.h"
#include "support/fake_time.h"
#include "support/report_notation.h"
#include "support/whole_forms.h"

namespace vavuveve {
namespace {

using bbs_builder::User;
using testing_support::Bytes;
using testing_support::FakePlatform;
using testing_support::report_bytes;
using testing_support::StringConsole;

// The banner begins with a line end of its own. It is a std::string and not a bare literal so that
// the tests can build expected texts from it with +.
const std::string kBanner = "\nVAVUveve program\n";

// `posix` in the POSIX build, `windows` in the Windows one: a reason line
// whose name is quoted for a POSIX shell or for cmd.
std::string posix_or_windows([[maybe_unused]] const std::string& posix,
                             [[maybe_unused]] const std::string& windows) {
#ifdef _WIN32
  return windows;
#else
  return posix;
#endif
}

// The line after Config.dat's reason when it is missing from the fake's
// folder, /bbs, which Windows shows with its separator.
const std::string kLookedForConfigInBbs =
    posix_or_windows("VAVUveve: looked for Config.dat in /bbs",
                     "VAVUveve: looked for Config.dat in \\bbs") +
    "; run in the board's main folder, or name it with -C DIR\n";

// 2026-12-22 06:00:00 UTC.
constexpr std::int64_t kNow =
    dates::days_from_civil(2026, 12, 22) * 86400 + 6 * 3600;

// Every run's time: kNow, in UTC.
const testing_support::FakeClock kClock(kNow);
const testing_support::FixedOffsetLocalTime kUtc;
// Objects in one file are initialized in the order of their definitions, so this must stay below
// the clock and the time zone it is built from.
const TimeSources kTime{kClock, kUtc};

FakePlatform board(const std::vector<User>& users) {
  FakePlatform fake;
  fake.files["Config.dat"] = bbs_builder::config_record("DATA\\", "Fake BBS");
  fake.files["DATA\\USER.LST"] = bbs_builder::user_list(users);
  return fake;
}

TEST(Run, OpensTheFilesInOrderAndClosesTheReport) {
  FakePlatform fake = board({User{}, User{}, User{}});
  StringConsole console;
  StringConsole errors;
  EXPECT_EQ(0, run({"out.ans"}, fake, kTime, {console, errors}));
  // The inputs come before the report, so a missing input leaves an existing report file unopened.
  // The whole list is compared, so an additional open or close fails the test as much as a missing
  // one.
  const std::vector<std::string> expected = {
      "open-input Config.dat", "open-input DATA\\USER.LST",
      "open-report out.ans", "close-report"};
  EXPECT_EQ(expected, fake.events);
}

TEST(Run, OnlyTheUserListIsOpenedAsANameTheBoardGave) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> board_inputs;
  };
  // The two rows open the same file. In the first its name comes from the board's configuration,
  // in the second from the command line, and the first alone is listed. Config.dat is opened by
  // the report run too, but its name was not given by the board either.
  const Case cases[] = {
      {{"out.ans"}, {"DATA\\USER.LST"}},
      {{"--view", "DATA\\USER.LST"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    FakePlatform fake = board({User{}, User{}, User{}});
    StringConsole console;
    StringConsole errors;
    EXPECT_EQ(0, run(c.arguments, fake, kTime, {console, errors}));
    EXPECT_EQ(c.board_inputs, fake.board_inputs);
  }
}

TEST(Run, StopsAtTheFirstFailureWithoutOpeningMore) {
  struct Case {
    const char* name;
    // True for a part that works; each row below switches one of the three off, and the events
    // must end at that part.
    bool config;
    bool user_list;
    bool report;
    // The text after the banner, which the check below puts in front.
    std::string console;
    std::vector<std::string> events;
    std::string errors;
  };
  // Two texts belong to a failure: the message on the console and a reason line on standard error.
  // The reason quotes DATA\USER.LST for a POSIX shell because of the backslash, while cmd takes it
  // bare.
  const Case cases[] = {
      {"no Config.dat",
       false,
       true,
       true,
       "  Error: Config.dat not found.\n"
       "  This program must be run from the main BBS directory.\n",
       {"open-input Config.dat"},
       "VAVUveve: Config.dat: No such file or directory\n" +
           kLookedForConfigInBbs},
      {"no user list",
       true,
       false,
       true,
       "  Error: could not open user list DATA\\USER.LST.\n",
       {"open-input Config.dat", "open-input DATA\\USER.LST"},
       posix_or_windows("VAVUveve: 'DATA\\USER.LST': ",
                        "VAVUveve: DATA\\USER.LST: ") +
           "No such file or directory\n"},
      {"no report",
       true,
       true,
       false,
       "  Error: could not open output file out.ans.\n",
       {"open-input Config.dat", "open-input DATA\\USER.LST",
        "open-report out.ans"},
       "VAVUveve: out.ans: Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake = board({User{}, User{}, User{}});
    if (!c.config) {
      fake.files.erase("Config.dat");
    }
    if (!c.user_list) {
      fake.files.erase("DATA\\USER.LST");
    }
    // The fake has no file to remove for a report that is yet to be written, so the failure is set
    // by a flag of the opposite sense.
    fake.fail_report_open = !c.report;
    StringConsole console;
    StringConsole errors;
    EXPECT_EQ(1, run({"out.ans"}, fake, kTime, {console, errors}));
    EXPECT_EQ(kBanner + c.console, console.text());
    EXPECT_EQ(c.events, fake.events);
    EXPECT_EQ(c.errors, errors.text());
  }
}

// The parser accepts an empty command line, so it is up to run() to stop with status 1 and the
// usage text before it opens anything.
TEST(Run, NoArgumentOpensNothing) {
  FakePlatform fake = board({});
  StringConsole console;
  StringConsole errors;
  EXPECT_EQ(1, run({}, fake, kTime, {console, errors}));
  EXPECT_EQ(kBanner + "  Usage: VAVUveve <output-filename>\n", console.text());
  EXPECT_TRUE(fake.events.empty());
}

TEST(Run, AFailedWriteOrCloseIsReportedWith255) {
  for (const bool fail_write : {true, false}) {
    SCOPED_TRACE(fail_write ? "write fails" : "close fails");
    FakePlatform fake = board({User{}, User{}, User{}});
    // One of the two fails in each round. A close can be the first to tell that buffered bytes did
    // not reach the disk, so it must count just like a failed write.
    fake.fail_report_write = fail_write;
    fake.fail_report_close = !fail_write;
    StringConsole console;
    StringConsole errors;
    // Status 255 is for a report that was opened and could not be completed; one that cannot be
    // opened at all ends with 1.
    EXPECT_EQ(255, run({"out.ans"}, fake, kTime, {console, errors}));
    // The progress lines have no line end of their own, so one has to be written before the error;
    // otherwise the message would run on from the last of them.
    EXPECT_EQ(kBanner +
                  "\r  Processing user #0 of 2...\r  Processing user #1 of 2..."
                  "\r  Processing user #2 of 2...\n"
                  "  Error: could not write output file out.ans.\n",
              console.text());
    EXPECT_EQ("VAVUveve: out.ans: No space left on device\n", errors.text());
    // The report is closed even when writing to it has failed.
    EXPECT_EQ("close-report", fake.events.back());
  }
}

TEST(Run, HelpAndVersionPrintTheirTextOnlyAndOpenNothing) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    // The beginning of the console text is compared, so the help can grow without a change here.
    std::string starts_with;
    // The default lets the rows that expect nothing on standard error leave this out.
    std::string errors = "";
  };
  // The rows for help and version begin with their own text and no banner, so their output can be
  // used as it is. Bad usage does show the banner, and its error is told on both outputs.
  const Case cases[] = {
      {{"--help"}, 0, "Usage: VAVUveve [OPTION]... <output-filename>\n"},
      {{"-h", "out.ans"}, 0, "Usage: VAVUveve [OPTION]... <output-filename>\n"},
      {{"/?"}, 0, "Usage: VAVUveve [OPTION]... <output-filename>\n"},
      {{"--version"}, 0, "VAVUveve " VAVUVEVE_VERSION "\n"},
      {{"out.ans", "--bogus"},
       1,
       kBanner + "  Error: unknown option --bogus.\n"
                 "  Usage: VAVUveve <output-filename>\n",
       "VAVUveve: unknown option --bogus\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    FakePlatform fake = board({User{}, User{}, User{}});
    StringConsole console;
    StringConsole errors;
    EXPECT_EQ(c.status, run(c.arguments, fake, kTime, {console, errors}));
    EXPECT_EQ(c.starts_with, console.text().substr(0, c.starts_with.size()));
    EXPECT_TRUE(fake.events.empty());
    EXPECT_TRUE(fake.reports.empty());
    EXPECT_EQ(c.errors, errors.text());
  }
}

TEST(Run, AListThatCannotBeReadToItsEndIsToldAndCountsWhatWasRead) {
  FakePlatform fake = board({User{}, User{}, User{}, User{}});
  // The limit is 3 * 1024 + 10 = 3082 bytes, so the reading breaks off ten bytes past a multiple
  // of 1024 and not at an even place.
  fake.read_limit["DATA\\USER.LST"] = 3 * 1024 + 10;
  StringConsole console;
  StringConsole errors;
  // The report is still written and the status stays 0; what went wrong shows on standard error
  // alone. A view whose reading fails ends with 1 instead.
  EXPECT_EQ(0, run({"out.ans"}, fake, kTime, {console, errors}));
  EXPECT_EQ(posix_or_windows("VAVUveve: 'DATA\\USER.LST': ",
                             "VAVUveve: DATA\\USER.LST: ") +
                "Input/output error\n",
            errors.text());
  // In the notation ^51^0 the figure is 1: ^5 is the colour code before it and ^0 the one after.
  EXPECT_NE(std::string::npos, fake.reports["out.ans"].find(
                                   report_bytes("Number of Users: ^51^0")));
}

TEST(Run, OnATerminalTheLastProgressLineGetsALineEnd) {
  // A terminal is shown a line at most every 50 ms, and always the last.
  const std::string first = kBanner + "\r  Processing user #0 of 2...";
  const std::string last = "\r  Processing user #2 of 2...";
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "terminal" : "file");
    FakePlatform fake = board({User{}, User{}, User{}});
    StringConsole console(terminal);
    StringConsole errors;
    EXPECT_EQ(0, run({"out.ans"}, fake, kTime, {console, errors}));
    // On a terminal slot 1 falls inside the interval and is dropped, the held back slot 2 is put
    // up at the end, and a line end follows so that the shell's prompt starts on a fresh line. Off
    // a terminal the three lines are written and no line end is added.
    EXPECT_EQ(terminal ? first + last + "\n"
                       : first + "\r  Processing user #1 of 2..." + last,
              console.text());
  }
}

// -q: no banner and no progress line; each failure still says what it
// says, on a line of its own, and the status is the same.
TEST(Run, QuietShowsOnlyFailures) {
  struct Case {
    const char* how;
    std::vector<std::string> arguments;
    int status;
    std::string console;
    std::string errors;
    // The defaults describe the ordinary run. The rows fill the fields by position, so a row that
    // changes a later one has to spell out those before it, as the last row does with false, true,
    // false.
    bool terminal = false;
    bool config = true;
    bool report_opens = true;
  };
  // A run with no report name gives a reason on standard error too. In the second case -q stands
  // after the faulty option and still keeps the banner away, since the parser goes on noting
  // switches after a fault.
  const Case cases[] = {
      {"written", {"-q", "out.ans"}, 0, "", ""},
      {"written, on a terminal", {"out.ans", "--quiet"}, 0, "", "", true},
      {"to standard output", {"-q", "-"}, 0, "", ""},
      {"no argument",
       {"-q"},
       1,
       "  Usage: VAVUveve <output-filename>\n",
       "VAVUveve: no output file named (usage: VAVUveve [OPTION]... "
       "<output-filename>)\n"},
      {"a faulty option before",
       {"--bogus", "-q", "out.ans"},
       1,
       "  Error: unknown option --bogus.\n"
       "  Usage: VAVUveve <output-filename>\n",
       "VAVUveve: unknown option --bogus\n"},
      {"no Config.dat",
       {"-q", "out.ans"},
       1,
       "  Error: Config.dat not found.\n"
       "  This program must be run from the main BBS directory.\n",
       "VAVUveve: Config.dat: No such file or directory\n" +
           kLookedForConfigInBbs,
       false,
       false},
      {"a report that cannot be opened",
       {"-q", "out.ans"},
       1,
       "  Error: could not open output file out.ans.\n",
       "VAVUveve: out.ans: Permission denied\n",
       false,
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    FakePlatform fake = board({User{}, User{}, User{}});
    if (!c.config) {
      fake.files.erase("Config.dat");
    }
    fake.fail_report_open = !c.report_opens;
    StringConsole console(c.terminal);
    StringConsole errors;
    EXPECT_EQ(c.status, run(c.arguments, fake, kTime, {console, errors}));
    EXPECT_EQ(c.console, console.text());
    EXPECT_EQ(c.errors, errors.text());
  }
}

// -C DIR: the folder is entered before any file is opened; one that cannot
// be entered ends the run there.
TEST(Run, EntersTheDirectoryFirstOrSaysWhyNot) {
  struct Case {
    const char* how;
    std::vector<std::string> arguments;
    int status;
    std::string console;
    std::string errors;
    std::vector<std::string> events;
  };
  // The folder is entered before Config.dat is opened, because the relative names that follow are
  // looked up from there.
  const std::vector<std::string> report_run = {
      "enter BBS", "open-input Config.dat", "open-input DATA\\USER.LST",
      "open-report out.ans", "close-report"};
  const std::string missing = "  Error: could not enter directory NOWHERE.\n";
  const std::string reason = "VAVUveve: NOWHERE: No such file or directory\n";
  // The place of -C among the arguments makes no difference. A folder that cannot be entered stops
  // the run before the missing report name is noticed, and for a view the reason goes to standard
  // error with no text on the console. Help is shown without trying the folder.
  const Case cases[] = {
      {"entered", {"-C", "BBS", "out.ans"}, 0, "", "", report_run},
      {"missing",
       {"out.ans", "-C", "NOWHERE"},
       1,
       kBanner + missing,
       reason,
       {"enter NOWHERE"}},
      {"missing, quiet",
       {"-q", "--directory=NOWHERE", "out.ans"},
       1,
       missing,
       reason,
       {"enter NOWHERE"}},
      {"missing, before a view",
       {"-C", "NOWHERE", "--view", "A.ANS"},
       1,
       "",
       reason,
       {"enter NOWHERE"}},
      {"missing, with no report name",
       {"-C", "NOWHERE"},
       1,
       kBanner + missing,
       reason,
       {"enter NOWHERE"}},
      {"not entered for the help", {"-C", "NOWHERE", "--help"}, 0, "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    FakePlatform fake = board({User{}, User{}, User{}});
    // BBS is the one folder the fake lets a run enter; another name fails as missing.
    fake.folders = {"BBS"};
    StringConsole console;
    StringConsole errors;
    EXPECT_EQ(c.status, run(c.arguments, fake, kTime, {console, errors}));
    // The rows that succeed do write a console text, the banner with progress or the help, but
    // leave it out of the table; their empty console field is not an expectation.
    if (c.status != 0) {
      EXPECT_EQ(c.console, console.text());
    }
    EXPECT_EQ(c.errors, errors.text());
    EXPECT_EQ(c.events, fake.events);
  }
}

TEST(Run, QuietTellsAReportNotWrittenWithItsReasonAnd255) {
  FakePlatform fake = board({User{}, User{}, User{}});
  fake.fail_report_write = true;
  StringConsole console;
  StringConsole errors;
  EXPECT_EQ(255, run({"-q", "out.ans"}, fake, kTime, {console, errors}));
  // No line end comes before the error here, unlike in the run with progress lines, because with
  // -q there is no open line to finish.
  EXPECT_EQ("  Error: could not write output file out.ans.\n", console.text());
  EXPECT_EQ("VAVUveve: out.ans: No space left on device\n", errors.text());
  EXPECT_EQ("close-report", fake.events.back());
}

// With the report on standard output, the banner and the progress lines move to standard error; a
// single byte of them among the report's would spoil it for a program that reads it.
TEST(Run, ADashSendsTheReportToStandardOutputAndTheConsoleAside) {
  using platform::OutputText;
  struct Case {
    std::vector<std::string> arguments;
    OutputText text;  // what the console is told the bytes are
    std::string report_start;
  };
  // The kind of text follows from the form: board codes are CP437 bytes, while the other forms
  // here are UTF-8, and ansi also tells the console that it holds colour sequences.
  const Case cases[] = {
      {{"-"},
       OutputText::kCp437,
       report_bytes("^3System user statistics for ^6")},
      {{"--format=text", "-"},
       OutputText::kUtf8,
       "System user statistics for \xE2\x89\xA1"},
      {{"--format=ansi", "-"},
       OutputText::kUtf8WithColours,
       "\x1b[0;40;92mSystem user statistics"},
      {{"--format=html", "-"}, OutputText::kUtf8, "<!DOCTYPE html>"},
      {{"--format=json", "-"}, OutputText::kUtf8, "{\n  \"program\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    FakePlatform fake = board({User{}, User{}, User{}});
    StringConsole console;
    StringConsole errors;
    EXPECT_EQ(0, run(c.arguments, fake, kTime, {console, errors}));
    EXPECT_EQ("", console.text());
    EXPECT_EQ(kBanner +
                  "\r  Processing user #0 of 2...\r  Processing user #1 "
                  "of 2...\r  Processing user #2 of 2...",
              errors.text());
    // Standard output takes the place of the report file in the same order of steps, and it is
    // closed with the same event.
    const std::vector<std::string> events = {
        "open-input Config.dat", "open-input DATA\\USER.LST",
        "open-standard-output", "close-report"};
    EXPECT_EQ(events, fake.events);
    EXPECT_EQ(c.text, fake.standard_output_text);
    EXPECT_EQ(c.report_start,
              fake.reports["-"].substr(0, c.report_start.size()));
  }
}

TEST(Run, AnUnreadableTimeZoneIsToldOnceAfterTheBannerOfAReportRun) {
  // For cmd the controls are '?', and the ';' asks for quotes.
  const std::string warning =
      posix_or_windows("VAVUveve: TZ='Europe/Berlin'$'\\033'']0;x'$'\\a\\n': ",
                       "VAVUveve: TZ=\"Europe/Berlin?]0;x??\": ") +
      "not a time zone this system can read; using the Windows time zone\n";
  const std::string progress =
      "\r  Processing user #0 of 2...\r  Processing user #1 of 2...\r  "
      "Processing user #2 of 2...";
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  // In the first row the banner is on the other output, so it cannot show the order. In the second
  // both go to standard error, where the warning must stand between the banner and the progress
  // lines. The rows that count no days must not warn at all.
  const Case cases[] = {
      {{"out.ans"}, warning},
      {{"-"}, kBanner + warning + progress},
      // No report: no day counted.
      {{},
       "VAVUveve: no output file named (usage: VAVUveve [OPTION]... "
       "<output-filename>)\n"},
      {{"--help"}, ""},
      {{"--view", "Config.dat"}, ""},
  };
  for (const Case& c : cases) {
    // Taking element 0 of the empty list would be undefined, so the row without arguments gets a
    // name of its own.
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
    FakePlatform fake = board({User{}, User{}, User{}});
    // The value carries ESC, BEL and a line end, which must not reach the terminal raw when the
    // warning repeats it.
    fake.unreadable_tz = "Europe/Berlin\x1b]0;x\a\n";
    StringConsole console;
    StringConsole errors;
    run(c.arguments, fake, kTime, {console, errors});
    EXPECT_EQ(c.errors, errors.text());
  }
}

// --view tells standard output what its form holds; NO_COLOR makes the form
// it picks when none is named plain, and a form named keeps its colours.
TEST(Run, ViewTellsStandardOutputWhatItsFormHolds) {
  using platform::OutputText;
  struct Case {
    std::vector<std::string> arguments;
    std::string no_color;  // empty: unset
    OutputText text;
    std::string shown;
  };
  const std::string colours = "\x1b[0;40;37m\xE2\x89\xA1\x1b[0m";
  // A.ANS holds one byte, F0, which is the sign with three bars in CP437. The bbs form passes it
  // on as it is, the others turn it into the UTF-8 bytes E2 89 A1, and ansi adds colour sequences
  // around it. With NO_COLOR set, the same command line changes from ansi to plain text unless
  // --format names the form.
  const Case cases[] = {
      {{"--view", "A.ANS"}, "", OutputText::kUtf8WithColours, colours},
      {{"--view", "A.ANS", "--format=bbs"}, "", OutputText::kCp437, "\xF0"},
      {{"--view", "A.ANS", "--format=text"},
       "",
       OutputText::kUtf8,
       "\xE2\x89\xA1"},
      {{"--view", "A.ANS"}, "1", OutputText::kUtf8, "\xE2\x89\xA1"},
      {{"--view", "A.ANS", "--format=ansi"},
       "1",
       OutputText::kUtf8WithColours,
       colours},
      {{"--view", "A.ANS", "--format=bbs"}, "yes", OutputText::kCp437, "\xF0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back() + " NO_COLOR=" + c.no_color);
    FakePlatform fake;
    fake.files["A.ANS"] = {0xF0};
    if (!c.no_color.empty()) {
      fake.variables["NO_COLOR"] = c.no_color;
    }
    StringConsole console;
    StringConsole errors;
    EXPECT_EQ(0, run(c.arguments, fake, kTime, {console, errors}));
    EXPECT_EQ(c.text, fake.standard_output_text);
    EXPECT_EQ(c.shown, fake.reports["-"]);
  }
}

TEST(Run, TheConsoleIsFlushedBeforeTheReportIsOpened) {
  FakePlatform fake = board({User{}, User{}, User{}});
  StringConsole console;
  StringConsole errors;
  std::string shown_at_open;
  // The hook runs at the moment the report is opened and copies what has been flushed by then, not
  // what has merely been written. It holds the console and the string by reference, so both have
  // to be declared before the run and outlive it.
  fake.before_report_open = [&] { shown_at_open = console.flushed(); };
  EXPECT_EQ(0, run({"out.ans"}, fake, kTime, {console, errors}));
  // The banner and nothing more: the progress lines come after the opening, since users are
  // processed once there is a report to write to.
  EXPECT_EQ(kBanner, shown_at_open);
}

TEST(Run, ShortConfigAndTextsWithoutNulAreReadSafely) {
  FakePlatform fake = board({User{}, User{}, User{}});
  // 5000 bytes of 'A': the data directory runs to the end of what was read,
  // the system name (at 772, also 'A's) likewise.
  fake.files["Config.dat"] = testing_support::Bytes(5000, 'A');
  StringConsole console;
  StringConsole errors;
  EXPECT_EQ(1, run({"out.ans"}, fake, kTime, {console, errors}));
  // The folder starts at byte 204 and meets no NUL, so it is cut off at the end of the 5000 bytes
  // read: 4796 letters, followed directly by USER.LST. A user list of that name does not exist,
  // which gives the error and status 1.
  EXPECT_EQ(kBanner + "  Error: could not open user list " +
                std::string(5000 - 204, 'A') + "USER.LST.\n",
            console.text());
}

TEST(Run, DayCountsUseFourDigitYearsAndSignedDifferences) {
  User early;
  early.first_logon_date = "12/22/05";  // 2005, not 1905
  // The cast to 32 unsigned bits keeps the value, since seconds in 2026 are still well below 2^32.
  early.last_logon_time = static_cast<std::uint32_t>(kNow - 10 * 86400);
  User late = early;
  late.first_logon_date = "12/22/25";
  // A clock set wrong: the last logon lies a day after now.
  late.last_logon_time = static_cast<std::uint32_t>(kNow + 86400);
  FakePlatform fake = board({User{}, User{}, early, late});
  StringConsole console;
  StringConsole errors;
  ASSERT_EQ(0, run({"out.ans"}, fake, kTime, {console, errors}));
  // The three figures are the least, the mean and the greatest. For the first logons the mean of
  // 365.25 and 7670.25 is 4017.75, shown as 4018; for the last logons the mean of -1 and 10 is
  // 4.5, shown as 4. Unsigned arithmetic would turn the -1 into a huge number and spoil the mean
  // with it.
  const std::string report = fake.reports["out.ans"];
  // 7670 days from 2005-12-22 to 2026-12-22, 365 from 2025-12-22; a quarter
  // day more, since now is 06:00.
  EXPECT_NE(std::string::npos,
            report.find(report_bytes(" in ^2365^0/^54018^0/^77670 ^0days\n")))
      << testing_support::report_notation(report);
  EXPECT_NE(
      std::string::npos,
      report.find(report_bytes("Last Online: ^2-1^0/^54^0/^710 ^0days ago\n")))
      << testing_support::report_notation(report);
}

// A coded file of 12,000 lines, 204,000 bytes: its 64 KiB pieces end
// between a code and its digit, and inside the next codes.
Bytes long_coded_file() {
  // The literal is split after each \x03 because the digits behind it would be read as part of the
  // hex escape. A line has 17 bytes, and 65,536 is 3,855 * 17 + 1, so the first 64 KiB end after a
  // \x03 and before its 1. The characters <&> are there for the html form, which has to escape
  // them.
  const std::string line =
      "\x03"
      "1Age:\t\x03"
      "218\xF0<&>\r\n";
  Bytes file;
  for (int i = 0; i < 12000; ++i) {
    file.insert(file.end(), line.begin(), line.end());
  }
  return file;
}

std::string whole_form(render::Form form, const Bytes& coded,
                       const std::string& title) {
  // The expected text is made in one go from the whole file in memory, so it does not depend on
  // how a view divides its reading.
  std::ostringstream out;
  testing_support::write_form(out, form,
                              std::string(coded.begin(), coded.end()),
                              render::kDefaultPalette, title);
  return out.str();
}

TEST(Run, ViewShowsTheWholeFileInItsFormHoweverTheReadsCome) {
  struct Case {
    std::string format;
    render::Form form;
  };
  const Case cases[] = {{"bbs", render::Form::kBbs},
                        {"ansi", render::Form::kAnsi},
                        {"html", render::Form::kHtml},
                        {"text", render::Form::kText}};
  const Bytes coded = long_coded_file();
  for (const Case& c : cases) {
    const std::string expected = whole_form(c.form, coded, "LONG.ANS");
    // A read of one byte separates each code from its digit, 4099 divides neither the 17-byte
    // lines nor the 64 KiB pieces evenly, and the largest std::size_t sets no limit. The three
    // must give the same bytes.
    for (const std::size_t read_chunk :
         {std::size_t{1}, std::size_t{4099}, static_cast<std::size_t>(-1)}) {
      SCOPED_TRACE(c.format + ", reads of " + std::to_string(read_chunk));
      FakePlatform fake;
      fake.files["LONG.ANS"] = coded;
      fake.read_chunk = read_chunk;
      StringConsole console;
      StringConsole errors;
      EXPECT_EQ(0, run({"--view", "LONG.ANS", "--format=" + c.format}, fake,
                       kTime, {console, errors}));
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing two texts of some hundred
      // thousand bytes, as EXPECT_EQ would.
      EXPECT_TRUE(expected == fake.reports["-"]);
      EXPECT_EQ("", console.text());
      EXPECT_EQ("", errors.text());
      const std::vector<std::string> events = {
          "open-input LONG.ANS", "open-standard-output", "close-report"};
      EXPECT_EQ(events, fake.events);
    }
  }
}

// What was shown stays, cut short where the reads stopped.
TEST(Run, ViewEndsAtAFailedReadWithItsReasonAndStatus1) {
  FakePlatform fake;
  const Bytes coded = long_coded_file();
  fake.files["LONG.ANS"] = coded;
  // 100,000 is 5,882 * 17 + 6, so the reading stops after "Age:" in the middle of a line, and that
  // part of the line must be shown as well.
  fake.read_limit["LONG.ANS"] = 100000;
  StringConsole console;
  StringConsole errors;
  // A view that cannot read its file to the end gives status 1; one that cannot write what it read
  // gives 255.
  EXPECT_EQ(1, run({"--view", "LONG.ANS", "--format=text"}, fake, kTime,
                   {console, errors}));
  const Bytes read(coded.begin(), coded.begin() + 100000);
  EXPECT_TRUE(whole_form(render::Form::kText, read, "") == fake.reports["-"]);
  EXPECT_EQ("", console.text());
  EXPECT_EQ("VAVUveve: LONG.ANS: Input/output error\n", errors.text());
  EXPECT_EQ("close-report", fake.events.back());
}

TEST(Run, ViewThatCannotBeWrittenEndsWith255) {
  FakePlatform fake;
  fake.files["LONG.ANS"] = long_coded_file();
  fake.fail_report_write = true;
  StringConsole console;
  StringConsole errors;
  EXPECT_EQ(255, run({"--view", "LONG.ANS"}, fake, kTime, {console, errors}));
  EXPECT_EQ("", console.text());
  // Standard output is named like a file in the reason line, and its space is what brings the
  // quotes.
  EXPECT_EQ(posix_or_windows("VAVUveve: 'standard output': ",
                             "VAVUveve: \"standard output\": ") +
                "No space left on device\n",
            errors.text());
}

// The message goes where the run's console text goes: to standard error when
// standard output carries the report or the view.
TEST(Run, AnAllocationThatFailsEndsTheRunWithAMessageAnd255) {
  struct Case {
    std::vector<std::string> arguments;
    std::string console;
    std::string errors;
  };
  // The line end before the error is there with or without a banner, because the memory can run
  // out while a progress line is open. In the row for "-" the console text and the reason share
  // one output, so their order can be checked too. A view has no banner.
  const Case cases[] = {
      {{"out.ans"},
       kBanner + "\n  Error: out of memory.\n",
       "VAVUveve: Cannot allocate memory\n"},
      {{"-"},
       "",
       kBanner + "\n  Error: out of memory.\n"
                 "VAVUveve: Cannot allocate memory\n"},
      {{"--view", "Config.dat"},
       "",
       "\n  Error: out of memory.\n"
       "VAVUveve: Cannot allocate memory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    FakePlatform fake = board({User{}, User{}, User{}});
    // The exception comes out of the first read, while nothing has been opened for writing yet, so
    // no report may exist afterwards.
    fake.before_read = [] { throw std::bad_alloc(); };
    StringConsole console;
    StringConsole errors;
    EXPECT_EQ(255, run(c.arguments, fake, kTime, {console, errors}));
    EXPECT_EQ(c.console, console.text());
    EXPECT_EQ(c.errors, errors.text());
    EXPECT_TRUE(fake.reports.empty());
  }
}

// A history read in part fails the run, after its reports; the line end
// before the new line still comes from the file's real end, not from where
// the reading stopped.
TEST(Run, AHistoryReadInPartFailsTheRunAndItsEndDecidesTheLineEnd) {
  struct Case {
    std::string old;
    std::string first_new_bytes;
  };
  // In the first row the history ends with a line end, so the new record's brace follows directly.
  // In the second it does not, and a line end has to come first, or the new record would be joined
  // to the broken line and both would be lost to a reader.
  const Case cases[] = {
      {"aaaa\nbbbb\n", "{"},  // the reading stopped inside a line
      {"aaaa\nbbbb", "\n{"},  // a line cut short by a crash
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old);
    FakePlatform fake = board({User{}, User{}, User{}});
    fake.histories["h.jsn"] = c.old;
    fake.history_unreadable = {{2, 4}};
    StringConsole console;
    StringConsole errors;
    EXPECT_EQ(255, run({"-q", "--history=h.jsn", "out.ans"}, fake, kTime,
                       {console, errors}));
    // The report itself is written; the status 255 comes from the history alone.
    EXPECT_EQ(1u, fake.reports.count("out.ans"));
    EXPECT_NE(std::string::npos,
              errors.text().find("VAVUveve: h.jsn: Input/output error\n"))
        << errors.text();
    const std::string& now = fake.histories["h.jsn"];
    // ASSERT stops the round if nothing was added. Past it, the substr calls below start inside
    // the string, and there is at least one new byte to look at.
    ASSERT_GT(now.size(), c.old.size());
    // The old bytes must still be there unchanged, also those that could not be read: the new line
    // is appended, and the file is not rewritten from what was read.
    EXPECT_EQ(c.old, now.substr(0, c.old.size()));
    EXPECT_EQ(c.first_new_bytes,
              now.substr(c.old.size(), c.first_new_bytes.size()));
  }
}

}  // namespace
}  // namespace vavuveve
