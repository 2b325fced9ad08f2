// The POSIX platform on real files in a temporary directory: which inputs
// open, the report's creation and checks, and a failing close.
#include "platform/posix_platform.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "bbsfiles/config_record.h"
#include "messages/reasons.h"
#include "support/temp_dir_test.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class PosixPlatformTest : public testing_support::TempDirTest {
 protected:
  static std::string read_all(InputFile& file) {
    std::string bytes;
    unsigned char buffer[700];
    while (const std::size_t got = file.read(buffer, sizeof buffer)) {
      bytes.append(buffer, buffer + got);
    }
    return bytes;
  }

  // The names in the current folder, sorted.
  static std::vector<std::string> folder_entries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(PosixPlatformTest, OpenInputFileAcceptsOnlyRegularFiles) {
  fs::create_directory("DATA");
  ASSERT_EQ(0, mkfifo("fifo", 0600));
  const std::string cases[] = {"missing.dat", "DATA", "fifo",
                               "NOWHERE\\USER.LST"};
  for (const std::string& name : cases) {
    SCOPED_TRACE(name);
    // A FIFO without a writer would block an ordinary open for ever.
    alarm(10);
    PosixPlatform platform;
    const Opened<InputFile> opened = platform.open_input_file(name);
    EXPECT_EQ(nullptr, opened.file);
    EXPECT_FALSE(opened.error.empty());
    alarm(0);
  }
}

TEST_F(PosixPlatformTest, OpenInputFileFindsCaseVariantsAndReadsThem) {
  const bbs_builder::Bytes config =
      bbs_builder::config_record("DATA\\", "Posix BBS");
  write("Config.dat", std::string(config.begin(), config.end()));
  const std::string list(3 * 1024 + 100, '\xA5');
  write("data/user.lst", list);
  write("empty.dat", "");

  PosixPlatform platform;
  const std::unique_ptr<InputFile> config_file =
      platform.open_input_file("CONFIG.DAT").file;
  ASSERT_NE(nullptr, config_file);
  EXPECT_EQ(5660, config_file->length());
  const bbsfiles::ConfigRecord record =
      bbsfiles::read_config_record(*config_file);
  EXPECT_EQ("DATA\\", record.data_directory);
  EXPECT_EQ("Posix BBS", record.system_name);

  const std::unique_ptr<InputFile> list_file =
      platform.open_input_file("DATA\\USER.LST").file;
  ASSERT_NE(nullptr, list_file);
  EXPECT_EQ(3 * 1024 + 100, list_file->length());
  EXPECT_EQ(list, read_all(*list_file));

  const std::unique_ptr<InputFile> empty =
      platform.open_input_file("EMPTY.DAT").file;
  ASSERT_NE(nullptr, empty);
  EXPECT_EQ(0, empty->length());
  EXPECT_EQ("", read_all(*empty));
}

TEST_F(PosixPlatformTest, OnlyABoardsNameIsAlsoLookedUpAsCp437Text) {
  write("DATEN/M\u00DCLL/USER.LST", "list");
  PosixPlatform platform;
  EXPECT_NE(nullptr,
            platform.open_board_input("DATEN\\M\x9ALL\\USER.LST").file);
  const Opened<InputFile> typed =
      platform.open_input_file("DATEN\\M\x9ALL\\USER.LST");
  EXPECT_EQ(nullptr, typed.file);
  EXPECT_EQ("No such file or directory", typed.error);
  EXPECT_NE(nullptr, platform.open_input_file("daten/M\u00DCLL/user.lst").file);
}

TEST_F(PosixPlatformTest, TheReportIsReplacedOnlyWhenItIsClosed) {
  struct Case {
    const char* name;
    const char* old_contents;  // null: no file yet
    std::string written;
  };
  const Case cases[] = {
      {"new.txt", nullptr, "line\r\n"},
      {"old.txt", "a much longer old report\r\n", "new\r\n"},
      {"emptied.txt", "old report", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.old_contents != nullptr) {
      write(c.name, c.old_contents);
    }
    PosixPlatform platform;
    const std::unique_ptr<ReportFile> report =
        platform.open_report_file(c.name).file;
    ASSERT_NE(nullptr, report);
    EXPECT_EQ(c.old_contents ? c.old_contents : "", contents(c.name));
    report->write(c.written);
    EXPECT_EQ(c.old_contents ? c.old_contents : "", contents(c.name));
    EXPECT_TRUE(report->close());
    EXPECT_EQ(c.written, contents(c.name));
    EXPECT_FALSE(fs::exists(std::string(".") + c.name + ".VAVUveve-new"));
  }
}

TEST_F(PosixPlatformTest, OpenReportFileFailsForADirectoryOrAMissingFolder) {
  fs::create_directory("reports");
  const std::string cases[] = {"reports", "missing/report.txt", "."};
  for (const std::string& name : cases) {
    SCOPED_TRACE(name);
    PosixPlatform platform;
    const Opened<ReportFile> opened = platform.open_report_file(name);
    EXPECT_EQ(nullptr, opened.file);
    EXPECT_FALSE(opened.error.empty());
  }
  EXPECT_FALSE(fs::exists("missing"));
}

TEST_F(PosixPlatformTest, OpenReportFileRefusesAnInputWithoutEmptyingIt) {
  struct Case {
    const char* how;
    std::string report_name;
  };
  const Case cases[] = {
      {"the user list's own name", "data/user.lst"},
      {"another path to it", "./data/../data/user.lst"},
      {"a hard link", "hard.txt"},
      {"a symbolic link", "soft.txt"},
      {"the configuration", "Config.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string list = "user list bytes";
    const std::string config = "configuration bytes";
    write("data/user.lst", list);
    write("Config.dat", config);
    fs::remove("hard.txt");
    fs::remove("soft.txt");
    fs::create_hard_link("data/user.lst", "hard.txt");
    fs::create_symlink("data/user.lst", "soft.txt");

    PosixPlatform platform;
    const std::unique_ptr<InputFile> config_file =
        platform.open_input_file("CONFIG.DAT").file;
    const std::unique_ptr<InputFile> list_file =
        platform.open_input_file("DATA\\USER.LST").file;
    ASSERT_NE(nullptr, config_file);
    ASSERT_NE(nullptr, list_file);

    const Opened<ReportFile> refused = platform.open_report_file(c.report_name);
    EXPECT_EQ(nullptr, refused.file);
    EXPECT_EQ(messages::kReportIsAnInput, refused.error);
    EXPECT_EQ(list, contents("data/user.lst"));
    EXPECT_EQ(config, contents("Config.dat"));
    // Any other name is still fine.
    EXPECT_NE(nullptr, platform.open_report_file("report.txt").file);
  }
}

TEST_F(PosixPlatformTest, AnOldReportThisProcessMayNotWriteIsKept) {
  // The folder lets anyone make files in it: only the report's own bits
  // stand in the way of a rename over it.
  write("STATS.ANS", "old");
  ASSERT_EQ(0, chmod(".", 0777));
  ASSERT_EQ(0, chmod("STATS.ANS", 0444));
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(2);  // root could write it: run as nobody
    }
    PosixPlatform platform;
    const Opened<ReportFile> refused = platform.open_report_file("STATS.ANS");
    _exit(refused.file == nullptr && refused.error == "Permission denied" ? 0
                                                                          : 1);
  }
  int status = -1;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ("old", contents("STATS.ANS"));
  EXPECT_EQ(std::vector<std::string>{"STATS.ANS"}, folder_entries());
}

TEST_F(PosixPlatformTest, ReportCloseFailsAfterAFailedWrite) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full here";
  }
  PosixPlatform platform;
  const std::unique_ptr<ReportFile> report =
      platform.open_report_file("/dev/full").file;
  ASSERT_NE(nullptr, report);
  report->write("statistics\r\n");
  EXPECT_FALSE(report->close());
  EXPECT_EQ("No space left on device", report->error());
}

TEST_F(PosixPlatformTest, AReportHeldByOneRunIsRefusedToAnother) {
  write("STATS.ANS", "old report\r\n");
  PosixPlatform first;
  const std::unique_ptr<ReportFile> held =
      first.open_report_file("STATS.ANS").file;
  ASSERT_NE(nullptr, held);
  // The lock is another process's business: ask from a child.
  const pid_t child = fork();
  if (child == 0) {
    PosixPlatform second;
    const Opened<ReportFile> refused = second.open_report_file("stats.ans");
    _exit(refused.file == nullptr && refused.error == messages::kReportInUse
              ? 0
              : 1);
  }
  int status = -1;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ("old report\r\n", contents("STATS.ANS"));
  held->write("new\r\n");
  EXPECT_TRUE(held->close());
  EXPECT_EQ("new\r\n", contents("STATS.ANS"));
}

TEST_F(PosixPlatformTest, AReportPastTheFileSizeLimitIsAWriteFailure) {
  write("STATS.ANS", "old");
  const pid_t child = fork();
  if (child == 0) {
    prepare_standard_streams();  // SIGXFSZ would end the process
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    PosixPlatform platform;
    const std::unique_ptr<ReportFile> report =
        platform.open_report_file("STATS.ANS").file;
    report->write(std::string(300, 'x'));
    const bool refused =
        !report->close() && report->error() == "File too large";
    _exit(refused ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The old report is kept whole, and the new file is gone.
  EXPECT_EQ("old", contents("STATS.ANS"));
  EXPECT_EQ(std::vector<std::string>{"STATS.ANS"}, folder_entries());
}

TEST_F(PosixPlatformTest, AStopSignalWhileWritingRemovesTheNewFile) {
  struct Case {
    int signal_number;
    const char* old_report;  // null: none
  };
  const Case cases[] = {{SIGINT, "old\r\n"},
                        {SIGTERM, "old\r\n"},
                        {SIGHUP, "old\r\n"},
                        {SIGINT, nullptr},
                        {SIGTERM, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.signal_number) +
                 (c.old_report ? "" : ", first report"));
    fs::remove("STATS.ANS");
    if (c.old_report != nullptr) {
      write("STATS.ANS", c.old_report);
    }
    const pid_t child = fork();
    if (child == 0) {
      PosixPlatform platform;
      const std::unique_ptr<ReportFile> report =
          platform.open_report_file("STATS.ANS").file;
      report->write(std::string(5000, 'x'));
      if (!fs::exists(".STATS.ANS.VAVUveve-new")) {
        _exit(2);
      }
      raise(c.signal_number);
      _exit(3);  // not reached when the signal ends the process
    }
    int status = -1;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(c.signal_number, WTERMSIG(status));
    if (c.old_report != nullptr) {
      EXPECT_EQ(c.old_report, contents("STATS.ANS"));
      EXPECT_EQ(std::vector<std::string>{"STATS.ANS"}, folder_entries());
    } else {
      EXPECT_EQ(std::vector<std::string>{}, folder_entries());
    }
  }
}

TEST_F(PosixPlatformTest, AStopSignalTheProcessIgnoresStaysIgnored) {
  write("STATS.ANS", "old");
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGINT, SIG_IGN);
    PosixPlatform platform;
    const std::unique_ptr<ReportFile> report =
        platform.open_report_file("STATS.ANS").file;
    report->write("new");
    raise(SIGINT);
    _exit(report->close() ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ("new", contents("STATS.ANS"));
}

}  // namespace
}  // namespace platform
