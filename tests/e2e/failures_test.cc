// The binary's failures, file lookups and promises about the files it is
// given, as a sysop meets them.
#include <gtest/gtest.h>

#include <algorithm>

#include "bbs_builder.h"
#include "e2e/e2e_support.h"

namespace e2e {
namespace {

using bbs_builder::User;

// A board with Config.dat in the folder and the user list in DATA.
void write_board(const TempDir& dir,
                 const std::string& data_directory = "DATA\\",
                 const std::string& user_list = "DATA/USER.LST",
                 const std::string& config_name = "Config.dat") {
  dir.write(config_name,
            bbs_builder::config_record(data_directory, "Test BBS"));
  dir.write(user_list, three_users());
}

TEST(Failures, NoArgumentPrintsUsageAndOpensNothing) {
  TempDir dir;
  write_board(dir);
  const auto before = dir.snapshot();
  const RunResult result = run_app(dir.path(), {});
  EXPECT_EQ(1, result.exit_status);
  EXPECT_EQ(console_text(kBanner + "  Usage: VAVUveve <output-filename>\n"),
            result.console);
  EXPECT_EQ(before, dir.snapshot());
}

// Each failure's message, and one reason line on standard error: the name as
// `reason_name` (`windows_reason_name` for the Windows program, quoted for
// cmd with its one separator) and the system's words (known only on POSIX).
TEST(Failures, EachFailureHasItsMessageAndLeavesAnOldReportAlone) {
  struct Case {
    const char* name;
    std::string config_name;     // empty: no Config.dat
    std::string data_directory;  // as stored in Config.dat
    std::string report;          // the argument
    std::string expected_message;
    std::string reason_name;
    std::string windows_reason_name;
    std::string posix_reason;
    bool user_list_is_folder = false;
  };
  const std::string kMissing = "No such file or directory";
  const std::string kFolder = "Is a directory";
  const Case cases[] = {
      {"no Config.dat", "", "DATA\\", "report.ans",
       "  Error: Config.dat not found.\n"
       "  This program must be run from the main BBS directory.\n",
       "Config.dat", "Config.dat", kMissing},
      {"Config.dat is a folder", "Config.dat/", "DATA\\", "report.ans",
       "  Error: Config.dat not found.\n"
       "  This program must be run from the main BBS directory.\n",
       "Config.dat", "Config.dat", kFolder},
      {"no user list", "Config.dat", "MISSING\\", "report.ans",
       "  Error: could not open user list MISSING\\USER.LST.\n",
       "'MISSING\\USER.LST'", "MISSING\\USER.LST", kMissing},
      {"user list is a folder", "Config.dat", "DATA\\", "report.ans",
       "  Error: could not open user list DATA\\USER.LST.\n",
       "'DATA\\USER.LST'", "DATA\\USER.LST", kFolder, true},
      {"report in a missing folder", "Config.dat", "DATA\\",
       "nowhere/report.ans",
       "  Error: could not open output file nowhere/report.ans.\n",
       "nowhere/report.ans", "nowhere\\report.ans", kMissing},
      {"report is a folder", "Config.dat", "DATA\\", "DATA",
       "  Error: could not open output file DATA.\n", "DATA", "DATA", kFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.user_list_is_folder) {
      dir.make_dir("DATA/USER.LST");
    } else {
      dir.write("DATA/USER.LST", three_users());
    }
    if (c.config_name == "Config.dat/") {
      dir.make_dir("Config.dat");
    } else if (!c.config_name.empty()) {
      dir.write(c.config_name,
                bbs_builder::config_record(c.data_directory, "Test BBS"));
    }
    dir.write("report.ans", std::string("last week's report\r\n"));
    const auto before = dir.snapshot();

    const RunResult result = run_app(dir.path(), {c.report});
    EXPECT_EQ(1, result.exit_status);
    EXPECT_EQ(console_text(kBanner + c.expected_message), result.console);
    const std::string start =
        "VAVUveve: " + posix_or_windows(c.reason_name, c.windows_reason_name) +
        ": ";
    ASSERT_EQ(0u, result.errors.find(start)) << result.errors;
    // Without Config.dat a second line says where it was looked for.
    const bool no_config = c.reason_name == "Config.dat";
    const std::string looked =
        no_config ? "VAVUveve: looked for Config.dat in " + dir.path() +
                        "; run in the board's main folder, or name it with "
                        "-C DIR\n"
                  : "";
    if (!app_is_windows()) {
      EXPECT_EQ(start + c.posix_reason + "\n" + looked, result.errors);
    }
    EXPECT_EQ(no_config ? 2 : 1,
              std::count(result.errors.begin(), result.errors.end(), '\n'))
        << result.errors;
    EXPECT_EQ(before, dir.snapshot());
  }
}

TEST(Failures, ReportThatCannotBeWrittenExitsWith255) {
  TempDir dir;
  write_board(dir);
  const RunResult result = run_app(dir.path(), {"/dev/full"});
  EXPECT_EQ(255, result.exit_status);
  EXPECT_EQ(console_text(kBanner + progress_lines(0, 2, 2) +
                         "\n  Error: could not write output file /dev/full.\n"),
            result.console);
}

TEST(Lookups, FindsTheFilesWhateverTheirLetterCaseAndSeparators) {
  struct Case {
    const char* name;
    std::string config_name;
    std::string data_directory;
    std::string user_list;
  };
  const Case cases[] = {
      {"as written", "Config.dat", "DATA\\", "DATA/USER.LST"},
      {"upper-case Config", "CONFIG.DAT", "DATA\\", "DATA/USER.LST"},
      {"lower-case everything", "config.dat", "DATA\\", "data/user.lst"},
      {"mixed case, nested", "Config.dat", "BBS\\Data\\", "bbs/DATA/User.Lst"},
      {"forward slashes", "Config.dat", "bbs/data/", "BBS/Data/USER.LST"},
      {"doubled backslash", "Config.dat", "DATA\\\\", "data/user.lst"},
      {"current folder", "Config.dat", "", "user.lst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_board(dir, c.data_directory, c.user_list, c.config_name);
    const RunResult result = run_app(dir.path(), {"report.ans"});
    EXPECT_EQ(0, result.exit_status);
    EXPECT_EQ(console_text(kBanner + progress_lines(0, 2, 2)), result.console);
    EXPECT_NE(std::string::npos, dir.read("report.ans")
                                     .find("Number of Users: \x03"
                                           "51"));
  }
}

TEST(Lookups, AnExactNameWinsOverItsCaseVariants) {
  if (app_is_windows()) {
    GTEST_SKIP() << "Windows file systems cannot hold names that differ only "
                    "in case; which one Wine picks is Wine's choice";
  }
  TempDir dir;
  dir.write("CONFIG.DAT", bbs_builder::config_record("DATA\\", "Upper"));
  dir.write("Config.dat", bbs_builder::config_record("DATA\\", "Exact"));
  dir.write("config.dat", bbs_builder::config_record("DATA\\", "Lower"));
  dir.write("DATA/USER.LST", three_users());
  ASSERT_EQ(0, run_app(dir.path(), {"report.ans"}).exit_status);
  EXPECT_NE(std::string::npos, dir.read("report.ans").find(" Exact "));
}

TEST(Arguments, ASecondArgumentIsIgnored) {
  TempDir one;
  TempDir two;
  write_board(one);
  write_board(two);
  const RunResult single = run_app(one.path(), {"report.ans"});
  const RunResult extra = run_app(two.path(), {"report.ans", "extra.ans"});
  EXPECT_EQ(0, extra.exit_status);
  EXPECT_EQ(single.console, extra.console);
  EXPECT_EQ(one.read("report.ans"), two.read("report.ans"));
  EXPECT_FALSE(two.exists("extra.ans"));
}

TEST(Arguments, ANameKeepsItsCharactersInTheFileAndTheMessages) {
  const std::string name = "Bericht-\xC3\xBC-\xE2\x89\xA1.ans";  // ü, ≡
  TempDir dir;
  write_board(dir);
  const RunResult written = run_app(dir.path(), {name});
  EXPECT_EQ(0, written.exit_status);
  EXPECT_NE(std::string::npos, dir.read(name).find("Test BBS"));

  const std::string missing = "fehlt-\xC3\xBC/" + name;
  const RunResult refused = run_app(dir.path(), {missing});
  EXPECT_EQ(1, refused.exit_status);
  EXPECT_EQ(console_text(kBanner + "  Error: could not open output file " +
                         missing + ".\n"),
            refused.console);
}

TEST(Inputs, ARunNeverChangesTheBbsFiles) {
  TempDir dir;
  ASSERT_TRUE(make_sample_board(dir.path()));
  const std::string config = dir.read("Config.dat");
  const std::string users = dir.read("DATA/USER.LST");
  ASSERT_EQ(0, run_app(dir.path(), {"report.ans"}).exit_status);
  EXPECT_EQ(config, dir.read("Config.dat"));
  EXPECT_EQ(users, dir.read("DATA/USER.LST"));
}

}  // namespace
}  // namespace e2e
