// Standard output as the data channel: with - or --view it carries the report
// or the viewed file and nothing else, it is never one of the board's files,
// and a standard output that cannot be written fails the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "e2e/e2e_support.h"

namespace e2e {
namespace {

const std::string kUsageLine = "  Usage: VAVUveve <output-filename>\n";

void write_board(const TempDir& dir) {
  dir.write("Config.dat", bbs_builder::config_record("DATA\\", "Pipe BBS"));
  dir.write("DATA/USER.LST", three_users());
  dir.write("BULLETIN.ANS", std::string("\x03"
                                        "1Hello\r\n"));
}

TEST(DataChannel, EveryConsoleByteGoesToStandardErrorWithDashOrView) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string errors;  // all of standard error
  };
  const std::string jsn =
      "unknown format jsn (bbs, ansi, html, text, ans, json, prom or csv)";
  const Case cases[] = {
      {{"-", "--format=jsn"},
       1,
       kBanner + "  Error: " + jsn + ".\n" + kUsageLine + "VAVUveve: " + jsn +
           "\n"},
      {{"--format=jsn", "-"},
       1,
       kBanner + "  Error: " + jsn + ".\n" + kUsageLine + "VAVUveve: " + jsn +
           "\n"},
      {{"--colour", "--format", "text", "-"},
       1,
       kBanner +
           "  Error: unknown option --colour (did you mean --colors?).\n" +
           kUsageLine +
           "VAVUveve: unknown option --colour (did you mean --colors?)\n"},
      {{"--view", "BULLETIN.ANS", "--bad"},
       1,
       kBanner + "  Error: unknown option --bad.\n" + kUsageLine +
           "VAVUveve: unknown option --bad\n"},
      {{"--bad", "--view=BULLETIN.ANS"},
       1,
       kBanner + "  Error: unknown option --bad.\n" + kUsageLine +
           "VAVUveve: unknown option --bad\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    TempDir dir;
    write_board(dir);
    const RunResult result = run_app(dir.path(), c.arguments);
    EXPECT_EQ(c.status, result.exit_status);
    EXPECT_EQ("", result.console);
    EXPECT_EQ(console_text(c.errors), result.errors);
  }
}

TEST(DataChannel, OnATerminalTheReportStartsOnALineOfItsOwn) {
  if (app_is_windows()) {
    GTEST_SKIP() << "Wine's console rewrites what reaches a pseudo-terminal "
                    "(cursor sequences, CR LF)";
  }
  TempDir dir;
  write_board(dir);
  RunOptions terminal;
  terminal.stdout_mode = Stdout::kTerminal;
  terminal.errors_on_terminal = true;
  const RunResult result =
      run_app(dir.path(), {"--format=text", "-"}, terminal);
  EXPECT_EQ(0, result.exit_status);
  const std::string seam =
      "Processing user #2 of 2...\nSystem user statistics for ";
  const std::size_t at = result.console.find(seam);
  ASSERT_NE(std::string::npos, at) << result.console;
  // Nothing of the console follows the report.
  EXPECT_EQ(std::string::npos, result.console.find("Processing", at + 1));
}

TEST(DataChannel, StandardOutputOnABoardFileIsRefused) {
  struct Case {
    const char* how;
    std::vector<std::string> arguments;
    Stdout mode;
    std::string file;
    std::string console;  // on standard error: - puts the console aside
    std::string reason;
  };
  const std::string refused = "it is one of the files this run reads\n";
  const Case cases[] = {
      {"- >>DATA/USER.LST",
       {"-"},
       Stdout::kAppend,
       "DATA/USER.LST",
       kBanner + "  Error: could not open output file -.\n",
       "VAVUveve: -: " + refused},
      {"- 1<>Config.dat",
       {"-"},
       Stdout::kReadWrite,
       "Config.dat",
       kBanner + "  Error: could not open output file -.\n",
       "VAVUveve: -: " + refused},
      {"--view BULLETIN.ANS >>BULLETIN.ANS",
       {"--view", "BULLETIN.ANS"},
       Stdout::kAppend,
       "BULLETIN.ANS",
       "",
       "VAVUveve: " +
           posix_or_windows("'standard output'", "\"standard output\"") + ": " +
           refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    write_board(dir);
    const auto before = dir.snapshot();
    RunOptions options;
    options.stdout_mode = c.mode;
    options.stdout_file = dir / c.file;
    const RunResult result = run_app(dir.path(), c.arguments, options);
    EXPECT_EQ(1, result.exit_status);
    EXPECT_EQ(console_text(c.console + c.reason), result.errors);
    EXPECT_EQ(before, dir.snapshot());
  }
}

TEST(DataChannel, AStandardOutputThatCannotBeWrittenFailsTheRun) {
  if (app_is_windows()) {
    GTEST_SKIP() << "POSIX descriptors";
  }
  struct Case {
    std::vector<std::string> arguments;
    Stdout mode;
    int status;
    std::string errors_end;
  };
  const Case cases[] = {
      {{"--format=text", "-"},
       Stdout::kClosed,
       255,
       "\n  Error: could not write output file -.\n"
       "VAVUveve: -: Bad file descriptor\n"},
      {{"--view", "BULLETIN.ANS"},
       Stdout::kClosed,
       255,
       "VAVUveve: 'standard output': Bad file descriptor\n"},
      {{"--view", "BULLETIN.ANS"},
       Stdout::kFull,
       255,
       "VAVUveve: 'standard output': No space left on device\n"},
      {{"--help"},
       Stdout::kClosed,
       1,
       "VAVUveve: 'standard output': Bad file descriptor\n"},
      {{"--version"},
       Stdout::kFull,
       1,
       "VAVUveve: 'standard output': No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    TempDir dir;
    write_board(dir);
    const auto before = dir.snapshot();
    RunOptions options;
    options.stdout_mode = c.mode;
    const RunResult result = run_app(dir.path(), c.arguments, options);
    EXPECT_EQ(c.status, result.exit_status);
    ASSERT_GE(result.errors.size(), c.errors_end.size()) << result.errors;
    EXPECT_EQ(c.errors_end,
              result.errors.substr(result.errors.size() - c.errors_end.size()));
    EXPECT_EQ(before, dir.snapshot());
  }
}

// ANSI art as boards keep it: a colour sequence, the text, and a SAUCE
// record titled "Art Title" after a 0x1A.
std::string ansi_art_with_sauce() {
  std::string record = "SAUCE00";
  record += std::string("Art Title") + std::string(35 - 9, ' ');
  record += std::string(20 + 20, ' ');
  record += "20261222";
  record += std::string("\x0e\0\0\0", 4);  // the size before the 0x1A
  record += std::string("\x01\x01", 2);    // character, ANSI
  record += std::string("\x50\0\x01\0\0\0\0\0", 8);
  record += std::string(2, '\0');
  record += std::string("IBM VGA") + std::string(22 - 7, '\0');
  return std::string("\x1b[1;33mHi\x1b[0m\r\n") + "\x1a" + record;
}

TEST(View, ReadsStandardInputAndHidesTheSauceRecord) {
  TempDir dir;
  write_board(dir);
  dir.write("ART.ANS", ansi_art_with_sauce());
  struct Case {
    std::vector<std::string> arguments;
    bool from_standard_input;
  };
  const Case cases[] = {
      {{"--view", "-", "--format=text"}, true},
      {{"--view", "ART.ANS", "--format=text"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    RunOptions options;
    if (c.from_standard_input) {
      options.stdin_file = dir / "ART.ANS";
    }
    const RunResult result = run_app(dir.path(), c.arguments, options);
    EXPECT_EQ(0, result.exit_status) << result.errors;
    EXPECT_EQ("Hi\n", result.console);
  }
}

TEST(View, AWebPageIsTitledByTheFilesSauceRecord) {
  TempDir dir;
  write_board(dir);
  dir.write("ART.ANS", ansi_art_with_sauce());
  for (const bool from_standard_input : {false, true}) {
    SCOPED_TRACE(from_standard_input ? "standard input" : "file");
    RunOptions options;
    if (from_standard_input) {
      options.stdin_file = dir / "ART.ANS";
    }
    const RunResult result = run_app(
        dir.path(),
        {"--view", from_standard_input ? "-" : "ART.ANS", "--format=html"},
        options);
    EXPECT_EQ(0, result.exit_status) << result.errors;
    EXPECT_NE(std::string::npos,
              result.console.find("<title>Art Title</title>"))
        << result.console;
    EXPECT_EQ(std::string::npos, result.console.find("SAUCE"));
  }
  // Without a record the page keeps the file's name.
  const RunResult plain =
      run_app(dir.path(), {"--view", "Config.dat", "--format=html"});
  EXPECT_NE(std::string::npos, plain.console.find("<title>Config.dat</title>"));
}

TEST(AnsForm, EndsWithTheBoardsSauceRecordUnlessAskedNot) {
  TempDir dir;
  write_board(dir);
  const RunResult art = run_app(dir.path(), {"--format=ans", "-"});
  ASSERT_EQ(0, art.exit_status) << art.errors;
  const std::size_t eof = art.console.rfind('\x1a');
  ASSERT_NE(std::string::npos, eof);
  const std::string record = art.console.substr(eof + 1);
  ASSERT_EQ(128u, record.size());
  EXPECT_EQ("SAUCE00", record.substr(0, 7));
  EXPECT_EQ("Pipe BBS" + std::string(35 - 8, ' '), record.substr(7, 35));
  // CP437, CR LF: the bar is one byte, no UTF-8, no lone line feed.
  const std::string text = art.console.substr(0, eof);
  EXPECT_NE(std::string::npos, text.find("\xF0"));
  EXPECT_EQ(std::string::npos, text.find("\xE2\x89\xA1"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
            std::count(text.begin(), text.end(), '\r'));

  const RunResult bare =
      run_app(dir.path(), {"--format=ans", "--no-sauce", "-"});
  ASSERT_EQ(0, bare.exit_status) << bare.errors;
  EXPECT_EQ(text, bare.console);
}

TEST(Outputs, SeveralFormsFromOneScanAgree) {
  TempDir dir;
  write_board(dir);
  const RunResult run =
      run_app(dir.path(), {"STATS.ANS", "-o", "text:STATS.TXT",
                           "--output=json:STATS.JSN", "-o", "HTML:STATS.HTM"});
  ASSERT_EQ(0, run.exit_status) << run.errors;
  // The text is the bulletin's text, and the page and the JSON name one
  // instant.
  const RunResult text =
      run_app(dir.path(), {"--view", "STATS.ANS", "--format=text"});
  EXPECT_EQ(text.console, dir.read("STATS.TXT"));
  const std::string json = dir.read("STATS.JSN");
  const std::string key = "\"generated_at\": \"";
  const std::size_t at = json.find(key);
  ASSERT_NE(std::string::npos, at);
  const std::string stamp = json.substr(at + key.size(), 16);  // to minutes
  const std::string line = "Generated " + stamp.substr(0, 10) + " " +
                           stamp.substr(11, 5) + " +00:00";
  EXPECT_NE(std::string::npos, dir.read("STATS.HTM").find(line)) << line;
  EXPECT_NE(std::string::npos, json.find("\"user_count\": 1"));
}

TEST(Outputs, OneRefusedStopsTheRunBeforeTheScan) {
  TempDir dir;
  write_board(dir);
  const auto before = dir.snapshot();
  const RunResult run = run_app(
      dir.path(), {"STATS.ANS", "-o", "text:STATS.TXT", "-o", "html:NO/P.HTM"});
  EXPECT_EQ(1, run.exit_status);
  EXPECT_EQ(
      console_text(kBanner + "  Error: could not open output file NO/P.HTM.\n"),
      run.console);
  EXPECT_EQ(before, dir.snapshot());
  const RunResult bad = run_app(dir.path(), {"STATS.ANS", "-o", "pdf:X"});
  EXPECT_EQ(1, bad.exit_status);
  EXPECT_NE(std::string::npos, bad.console.find("  Error: bad output pdf:X"));
  EXPECT_EQ(before, dir.snapshot());
}

TEST(Outputs, OneThatFailsLeavesTheOthersWritten) {
  if (app_is_windows()) {
    GTEST_SKIP() << "/dev/full";
  }
  TempDir dir;
  write_board(dir);
  const RunResult run = run_app(
      dir.path(), {"STATS.ANS", "-o", "text:/dev/full", "-o", "json:S.JSN"});
  EXPECT_EQ(255, run.exit_status);
  EXPECT_NE(std::string::npos,
            run.console.find("  Error: could not write output file /dev/full."))
      << run.console;
  EXPECT_NE(std::string::npos, dir.read("STATS.ANS").find("Pipe BBS"));
  EXPECT_NE(std::string::npos, dir.read("S.JSN").find("\"user_count\": 1"));
}

TEST(JsonTime, AnOffsetOfSecondsIsWrittenInUtc) {
  TempDir dir;
  write_board(dir);
  RunOptions odd_zone;
  odd_zone.tz = "ABC-5:30:45";
  const RunResult result =
      run_app(dir.path(), {"--format=json", "-"}, odd_zone);
  ASSERT_EQ(0, result.exit_status) << result.errors;
  const std::string key = "\"generated_at\": \"";
  const std::size_t at = result.console.find(key);
  ASSERT_NE(std::string::npos, at);
  const std::string stamp = result.console.substr(at + key.size(), 20);
  ASSERT_EQ('Z', stamp.back()) << stamp;
  // The instant itself: UTC's clock, not the local one shifted.
  std::tm fields{};
  ASSERT_NE(nullptr, strptime(stamp.c_str(), "%Y-%m-%dT%H:%M:%SZ", &fields))
      << stamp;
  const std::time_t shown = timegm(&fields);
  EXPECT_LE(std::llabs(static_cast<long long>(shown - std::time(nullptr))), 60)
      << stamp;
}

}  // namespace
}  // namespace e2e
