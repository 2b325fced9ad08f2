// make_sample_bbs as a sysop runs it: its help, its refusals, and the DOS
// board of --dos, which the program reads through the drive letter in its
// CONFIG.DAT and reports on as it reports on the plain sample board.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "e2e/e2e_support.h"

namespace e2e {
namespace {

// Runs make_sample_bbs through the shell and checks its exit status, both output streams and the
// files it leaves. One helper runs a command line in a scratch folder and returns the results in
// this struct; another lists what was written there, leaving out the captured output. The last
// test also runs the program itself on a plain board and on a --dos board, and expects the same
// console and the same report from both.
struct ToolRun {
  int exit_status = -1;
  std::string out;
  std::string err;
};

// Runs make_sample_bbs with `arguments`, written as the shell takes them, in
// the folder `scratch`, its standard output and error kept in files there.
ToolRun run_sample_tool(const TempDir& scratch, const std::string& arguments) {
  // The cd comes first because the redirections and the folders named in the arguments are
  // relative to the scratch folder; && keeps the tool from running elsewhere if it fails. The
  // arguments stay unquoted so that the shell splits them into words.
  const std::string command = "cd '" + scratch.path() + "' && " +
                              SAMPLE_TOOL_PATH + " " + arguments +
                              " >tool.out 2>tool.err";
  const int status = std::system(command.c_str());
  ToolRun run;
  // A tool ended by a signal has no exit status; -1 then matches none of the statuses the tests
  // expect.
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = scratch.read("tool.out");
  run.err = scratch.read("tool.err");
  return run;
}

// The names in `folder`, but the tool's output files.
std::vector<std::string> written_in(const std::string& folder) {
  std::vector<std::string> names;
  // Lists the top level only, and in no fixed order, so the tests compare the result with lists of
  // one name or none.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "tool.out" && name != "tool.err") {
      names.push_back(name);
    }
  }
  return names;
}

// Help must begin with this line on standard output, a refusal on standard error; the tests look
// for it at position 0.
const std::string kUsageLine =
    "usage: make_sample_bbs [--dos] [--records N | --realistic N] DIR\n";

TEST(SampleTool, HelpIsShownOnStandardOutputAndSucceeds) {
  for (const char* option : {"--help", "-h"}) {
    TempDir scratch;
    const ToolRun run = run_sample_tool(scratch, option);
    EXPECT_EQ(std::vector<std::string>{}, written_in(scratch.path())) << option;
    EXPECT_EQ(0, run.exit_status) << option;
    EXPECT_EQ(0u, run.out.find(kUsageLine)) << option << ": " << run.out;
    for (const char* listed : {"--dos", "--records N", "--realistic N",
                               "-h, --help", "C:\\BBS\\DATA\\"}) {
      EXPECT_NE(std::string::npos, run.out.find(listed))
          << option << " does not list " << listed;
    }
    EXPECT_EQ("", run.err) << option;
  }
}

TEST(SampleTool, RefusesWhatItCannotDoWithItsUsageAndWritesNothing) {
  struct Case {
    const char* how;
    std::string arguments;
  };
  const Case cases[] = {
      {"no folder", ""},
      {"an unknown option", "--fancy board"},
      {"no count", "board --records"},
      {"a count of 0", "--records 0 board"},
      {"two folders", "board other"},
  };
  for (const Case& c : cases) {
    TempDir scratch;
    const ToolRun run = run_sample_tool(scratch, c.arguments);
    EXPECT_EQ(2, run.exit_status) << c.how;
    EXPECT_EQ("", run.out) << c.how;
    EXPECT_EQ(0u, run.err.find(kUsageLine)) << c.how << ": " << run.err;
    EXPECT_EQ(std::vector<std::string>{}, written_in(scratch.path())) << c.how;
  }
}

TEST(SampleTool, DosBoardIsTheSampleBoardOnDriveC) {
  TempDir dir;
  ASSERT_TRUE(make_sample_board(dir / "plain"));
  const ToolRun made = run_sample_tool(dir, "--dos dos");
  ASSERT_EQ(0, made.exit_status) << made.err;
  // The two streams are joined, so this holds only if both are empty.
  EXPECT_EQ("", made.out + made.err);
  EXPECT_EQ(std::vector<std::string>{"C"}, written_in(dir / "dos"));

  const Bytes config =
      bbs_builder::config_record("C:\\BBS\\DATA\\", "The Rusty Modem BBS");
  EXPECT_EQ(std::string(config.begin(), config.end()),
            dir.read("dos/C/BBS/CONFIG.DAT"));
  EXPECT_EQ(dir.read("plain/DATA/USER.LST"),
            dir.read("dos/C/BBS/DATA/USER.LST"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "dos/C/BBS/GFILES"));

  RunOptions on_drive_c;
  // Maps drive C to the folder the tool made, so that C:\BBS\GFILES\STATS.ANS is written to
  // dos/C/BBS/GFILES/STATS.ANS, where the last check reads it.
  on_drive_c.environment = {{"VAVUVEVE_DRIVE_C", dir / "dos/C"}};
  const RunResult dos =
      run_app(dir / "dos/C/BBS", {"C:\\BBS\\GFILES\\STATS.ANS"}, on_drive_c);
  const RunResult plain = run_app(dir / "plain", {"STATS.ANS"});
  ASSERT_EQ(0, dos.exit_status) << dos.console << dos.errors;
  ASSERT_EQ(0, plain.exit_status) << plain.console << plain.errors;
  EXPECT_EQ("", dos.errors);
  EXPECT_EQ(plain.console, dos.console);
  const std::string report = dir.read("plain/STATS.ANS");
  // Two empty reports would also be equal, so the plain one must first show the board's name.
  EXPECT_NE(std::string::npos, report.find("The Rusty Modem BBS"));
  EXPECT_EQ(report, dir.read("dos/C/BBS/GFILES/STATS.ANS"));
}

}  // namespace
}  // namespace e2e
