// Where the options meet: one file for each name (a second name for a file
// the run writes is refused before anything is written), names the new
// file's own name must not cut short, --view beside the options that write
// files, and every failure of the command line in the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "e2e/e2e_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

void write_board(const TempDir& dir) {
  dir.write("Config.dat", bbs_builder::config_record("DATA\\", "Meet BBS"));
  dir.write("DATA/USER.LST", three_users());
}

// No file of the run's own is left behind.
void expect_no_new_file(const TempDir& dir) {
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    EXPECT_EQ(std::string::npos,
              entry.path().filename().string().find("VAVUveve-new"))
        << entry.path();
  }
}

TEST(OneFileOneOutput, ASecondNameForAFileTheRunWritesIsRefused) {
  struct Case {
    const char* how;
    std::vector<std::string> arguments;
    // Shown as the output-file message and the reason line show them (the
    // Windows program's with backslashes, quoted for cmd).
    std::string second;
    std::string second_quoted;
    std::string first_quoted;
    std::function<void(const TempDir&)> setup = [](const TempDir&) {};
    bool posix_only = false;
  };
  const auto old_report = [](const std::string& name) {
    return [name](const TempDir& dir) { dir.write(name, "old bulletin\r\n"); };
  };
  const auto sub_folder = [](const TempDir& dir) {
    fs::create_directory(dir / "sub");
  };
  const Case cases[] = {
      {"the report and an output",
       {"-q", "X.ANS", "-o", "text:X.ANS"},
       "X.ANS",
       "X.ANS",
       "X.ANS",
       old_report("X.ANS")},
      {"json and text, no old report",
       {"--format=json", "a", "-o", "text:a"},
       "a",
       "a",
       "a"},
      {"two outputs",
       {"r.ans", "-o", "text:o.txt", "-o", "json:o.txt"},
       "o.txt",
       "o.txt",
       "o.txt"},
      {"another letter case of an old report",
       {"x.txt", "-o", "json:X.TXT"},
       "X.TXT",
       "X.TXT",
       "x.txt",
       old_report("x.txt")},
      {"another letter case, no old report",
       {"x.txt", "-o", "json:X.TXT"},
       "X.TXT",
       "X.TXT",
       "x.txt"},
      {"./a",
       {"a", "-o", "text:./a"},
       "./a",
       posix_or_windows("./a", ".\\a"),
       "a"},
      {"sub/../a",
       {"a", "-o", "text:sub/../a"},
       "sub/../a",
       posix_or_windows("sub/../a", "sub\\..\\a"),
       "a",
       sub_folder},
      {"sub\\..\\a over an old report",
       {"a", "-o", "text:sub\\..\\a"},
       "sub\\..\\a",
       posix_or_windows("'sub\\..\\a'", "sub\\..\\a"),
       "a",
       [](const TempDir& dir) {
         fs::create_directory(dir / "sub");
         dir.write("a", "old bulletin\r\n");
       }},
      {"a symbolic link to the report",
       {"rep.ans", "-o", "text:link.ans"},
       "link.ans",
       "link.ans",
       "rep.ans",
       [](const TempDir& dir) {
         dir.write("rep.ans", "old bulletin\r\n");
         fs::create_symlink("rep.ans", dir / "link.ans");
       },
       true},
      {"a hard link to the report",
       {"rep.ans", "-o", "text:hard.ans"},
       "hard.ans",
       "hard.ans",
       "rep.ans",
       [](const TempDir& dir) {
         dir.write("rep.ans", "old bulletin\r\n");
         fs::create_hard_link(dir / "rep.ans", dir / "hard.ans");
       },
       true},
      {"the history and a report",
       {"--history=h.jsn", "r.ans", "-o", "json:H.JSN"},
       "H.JSN",
       "H.JSN",
       "h.jsn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    if (c.posix_only && app_is_windows()) {
      continue;
    }
    TempDir dir;
    write_board(dir);
    c.setup(dir);
    const auto before = dir.snapshot();
    const RunResult result = run_app(dir.path(), c.arguments);
    EXPECT_EQ(1, result.exit_status);
    const std::string message =
        "  Error: could not open output file " + c.second + ".\n";
    const bool quiet = c.arguments[0] == "-q";
    EXPECT_EQ(console_text((quiet ? "" : kBanner) + message), result.console);
    EXPECT_EQ(console_text("VAVUveve: " + c.second_quoted +
                           ": it is the same file as " + c.first_quoted +
                           ", which this run writes too\n"),
              result.errors);
    EXPECT_EQ(before, dir.snapshot());
    expect_no_new_file(dir);
  }
}

TEST(OneFileOneOutput, StandardOutputCarriesOneReport) {
  TempDir dir;
  write_board(dir);
  const auto before = dir.snapshot();
  const RunResult result = run_app(dir.path(), {"-", "-o", "json:-"});
  EXPECT_EQ(1, result.exit_status);
  EXPECT_EQ("", result.console);
  EXPECT_EQ(console_text(kBanner +
                         "  Error: could not open output file -.\n"
                         "VAVUveve: -: it is the same file as -, which this "
                         "run writes too\n"),
            result.errors);
  EXPECT_EQ(before, dir.snapshot());
}

TEST(OneFileOneOutput, ARunRefusedBeforeItsScanLeavesNoHistoryItMade) {
  TempDir dir;
  write_board(dir);
  const auto before = dir.snapshot();
  const RunResult result = run_app(
      dir.path(), {"-q", "--history=h.jsn", "r.ans", "-o", "text:nodir/x"});
  EXPECT_EQ(1, result.exit_status);
  EXPECT_EQ(console_text("  Error: could not open output file nodir/x.\n"),
            result.console);
  EXPECT_EQ(0u,
            result.errors.find(
                "VAVUveve: " + posix_or_windows("nodir/x", "nodir\\x") + ": "))
      << result.errors;
  EXPECT_EQ(before, dir.snapshot());
  EXPECT_FALSE(fs::exists(dir / "h.jsn"));
}

// The empty name is refused as the system refuses it, before the scan; a
// long name the file system takes is written, whatever the new file's name.
TEST(TheNewFile, TheEmptyNameIsRefusedAndALongNameIsWritten) {
  TempDir dir;
  write_board(dir);
  const auto before = dir.snapshot();
  const RunResult empty = run_app(dir.path(), {""});
  EXPECT_EQ(1, empty.exit_status);
  EXPECT_EQ(console_text(kBanner + "  Error: could not open output file .\n"),
            empty.console);
  EXPECT_EQ(0u, empty.errors.find(
                    "VAVUveve: " + posix_or_windows("''", "\"\"") + ": "))
      << empty.errors;
  if (!app_is_windows()) {
    EXPECT_EQ("VAVUveve: '': No such file or directory\n", empty.errors);
  }
  EXPECT_EQ(before, dir.snapshot());

  const RunResult reference = run_app(dir.path(), {"-q", "short.ans"});
  ASSERT_EQ(0, reference.exit_status) << reference.errors;
  // 250 bytes: the usual new file's name would be 264.
  const std::string long_name = std::string(246, 'r') + ".ans";
  const RunResult result = run_app(dir.path(), {"-q", long_name});
  EXPECT_EQ(0, result.exit_status) << result.errors;
  EXPECT_EQ("", result.errors);
  EXPECT_EQ(dir.read("short.ans"), dir.read(long_name));
  expect_no_new_file(dir);
}

TEST(ViewAlone, AnOptionThatWritesAFileIsRefused) {
  TempDir dir;
  write_board(dir);
  dir.write("v.ans",
            "\x03"
            "3Hello\r\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string problem;
  };
  const Case cases[] = {
      {{"--view", "v.ans", "-o", "text:out.txt"},
       "--view writes nothing but standard output, so takes no --output"},
      {{"--history=out.txt", "--view", "v.ans"},
       "--view writes nothing but standard output, so takes no --history"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    const auto before = dir.snapshot();
    const RunResult result = run_app(dir.path(), c.arguments);
    EXPECT_EQ(1, result.exit_status);
    EXPECT_EQ("", result.console);
    EXPECT_EQ(console_text(kBanner + "  Error: " + c.problem +
                           ".\n  Usage: VAVUveve <output-filename>\n"
                           "VAVUveve: " +
                           c.problem + "\n"),
              result.errors);
    EXPECT_EQ(before, dir.snapshot());
    EXPECT_FALSE(fs::exists(dir / "out.txt"));
  }
}

// Standard input is read from where it stands, in every form.
TEST(ViewAlone, StandardInputIsReadFromWhereItStands) {
  TempDir dir;
  std::string skipped;
  while (skipped.size() < 100) {
    skipped += "Zq";
  }
  dir.write("in.ans", skipped +
                          "\x03"
                          "3After\r\n");
  for (const char* form : {"bbs", "ansi", "html", "text", "ans"}) {
    SCOPED_TRACE(form);
    RunOptions options;
    options.stdin_file = dir / "in.ans";
    options.stdin_offset = 100;
    const RunResult result = run_app(
        dir.path(), {"--view", "-", std::string("--format=") + form}, options);
    EXPECT_EQ(0, result.exit_status) << result.errors;
    EXPECT_EQ(std::string::npos, result.console.find("Zq")) << result.console;
    EXPECT_NE(std::string::npos, result.console.find("After"));
  }
}

TEST(EveryFailureInTheLog, EachUsageErrorPutsItsReasonOnStandardError) {
  TempDir dir;
  write_board(dir);
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  const Case cases[] = {
      {{"-q", "--histroy=H.JSN", "STATS.ANS"},
       "VAVUveve: unknown option --histroy=H.JSN (did you mean --history?)\n"},
      {{"-q", "-o", "pdf:X", "STATS.ANS"},
       "VAVUveve: bad output pdf:X (FORMAT:FILE, FORMAT one of bbs, ansi, "
       "html, text, ans, json, prom or csv)\n"},
      {{"-q", "-o", "text:", "STATS.ANS"},
       "VAVUveve: bad output text: (FORMAT:FILE, FORMAT one of bbs, ansi, "
       "html, text, ans, json, prom or csv)\n"},
      {{"-q"},
       "VAVUveve: no output file named (usage: VAVUveve [OPTION]... "
       "<output-filename>)\n"},
      {{"-q", "--wait=x", "STATS.ANS"},
       "VAVUveve: bad wait x (whole seconds, 0 to 3600)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RunOptions options;
    options.stdout_mode = Stdout::kFile;
    options.stdout_file = "/dev/null";
    const RunResult result = run_app(dir.path(), c.arguments, options);
    EXPECT_EQ(1, result.exit_status);
    EXPECT_EQ(console_text(c.line), result.errors);
  }
}

// A reader that closes the pipe early (`| head`) ends the run quietly.
TEST(EveryFailureInTheLog, AReaderThatLeavesEarlyIsToldNothing) {
  if (app_is_windows()) {
    GTEST_SKIP() << "a POSIX shell's pipe";
  }
  TempDir dir;
  std::string text;
  while (text.size() < std::size_t{4} * 1024 * 1024) {
    text +=
        "\x03"
        "3A line of a long bulletin\r\n";
  }
  dir.write("long.ans", text);
  const std::string line = "cd '" + dir.path() +
                           "' && { '" APP_PATH
                           "' --view long.ans --format=text 2>errors.txt; "
                           "echo $? >status.txt; } | head -c 10 >/dev/null";
  ASSERT_EQ(0, std::system(line.c_str()));
  EXPECT_EQ("255\n", dir.read("status.txt"));
  EXPECT_EQ("", dir.read("errors.txt"));
}

}  // namespace
}  // namespace e2e
