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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bbs_builder.h"
#include "bbsfiles/config_record.h"
#include "messages/reasons.h"
#include "support/failing_calls.h"
#include "support/temp_dir_test.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class PosixPlatformTest : public testing_support::TempDirTest {
 protected:
  static std::string read_all(InputFile& file) {
    std::string bytes;
    unsigned char buffer[700];
    while (const std::size_t got = file.read(buffer, sizeof buffer).count) {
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
      bbsfiles::read_config_record(*config_file).record;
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
        platform.open_report_file(c.name, {}).file;
    ASSERT_NE(nullptr, report);
    EXPECT_EQ(c.old_contents ? c.old_contents : "", contents(c.name));
    report->write(c.written);
    EXPECT_EQ(c.old_contents ? c.old_contents : "", contents(c.name));
    EXPECT_TRUE(report->close().ok());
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
    const Opened<ReportFile> opened = platform.open_report_file(name, {});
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

    const Opened<ReportFile> refused =
        platform.open_report_file(c.report_name, {});
    EXPECT_EQ(nullptr, refused.file);
    EXPECT_EQ(messages::kReportIsAnInput, refused.error);
    EXPECT_EQ(list, contents("data/user.lst"));
    EXPECT_EQ(config, contents("Config.dat"));
    // Any other name is still fine.
    EXPECT_NE(nullptr, platform.open_report_file("report.txt", {}).file);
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
    const Opened<ReportFile> refused =
        platform.open_report_file("STATS.ANS", {});
    _exit(refused.file == nullptr &&
                  refused.error ==
                      "the report is read-only for this run (Permission "
                      "denied; chmod u+w, or run as a user who may write it)"
              ? 0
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
      platform.open_report_file("/dev/full", {}).file;
  ASSERT_NE(nullptr, report);
  report->write("statistics\r\n");
  EXPECT_EQ("No space left on device", report->close().error);
}

TEST_F(PosixPlatformTest, AReportHeldByOneRunIsRefusedToAnother) {
  write("STATS.ANS", "old report\r\n");
  PosixPlatform first;
  const std::unique_ptr<ReportFile> held =
      first.open_report_file("STATS.ANS", {}).file;
  ASSERT_NE(nullptr, held);
  // The lock is another process's business: ask from a child.
  const pid_t child = fork();
  if (child == 0) {
    PosixPlatform second;
    const Opened<ReportFile> refused = second.open_report_file("stats.ans", {});
    _exit(refused.file == nullptr && refused.error == messages::kReportInUse
              ? 0
              : 1);
  }
  int status = -1;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ("old report\r\n", contents("STATS.ANS"));
  held->write("new\r\n");
  EXPECT_TRUE(held->close().ok());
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
        platform.open_report_file("STATS.ANS", {}).file;
    report->write(std::string(300, 'x'));
    const bool refused = report->close().error == "File too large";
    _exit(refused ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The old report is kept whole, and the new file is gone.
  EXPECT_EQ("old", contents("STATS.ANS"));
  EXPECT_EQ(std::vector<std::string>{"STATS.ANS"}, folder_entries());
}

// Waits, in a child that raised a stop signal, for the signal to end it:
// raise() may return before the signal is handled (valgrind hands a process
// its signals at its own next look), and the handler's own raise() of the
// signal with the default action is handed over as late. Each sigsuspend()
// is such a look; a handler that ended nothing leaves the child waiting,
// and the test never ends.
[[noreturn]] void wait_for_a_signal_to_end_this_process() {
  sigset_t none;
  sigemptyset(&none);
  for (;;) {
    sigsuspend(&none);
  }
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
          platform.open_report_file("STATS.ANS", {}).file;
      report->write(std::string(5000, 'x'));
      if (!fs::exists(".STATS.ANS.VAVUveve-new")) {
        _exit(2);
      }
      raise(c.signal_number);
      wait_for_a_signal_to_end_this_process();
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
        platform.open_report_file("STATS.ANS", {}).file;
    report->write("new");
    raise(SIGINT);
    _exit(report->close().ok() ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ("new", contents("STATS.ANS"));
}

// Runs `body` in a child process: its exit status, or -1 when it did not
// exit. The body uses no assertions, which belong to the parent.
template <typename Body>
int status_in_child(Body body) {
  const pid_t child = fork();
  if (child == 0) {
    _exit(body());
  }
  int status = -1;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

TEST_F(PosixPlatformTest, AMissingHistoryIsCreatedEmptyWhereAReportWouldBe) {
  fs::create_directory("data");
  fs::create_directory("stats");
  ASSERT_EQ(0, setenv("VAVUVEVE_DRIVE_Q", dir_.c_str(), 1));
  struct Case {
    std::string name;
    std::string created;  // relative to the folder
    std::string variable;
  };
  const Case cases[] = {
      {"HISTORY.JSONL", "HISTORY.JSONL", ""},
      {"DATA\\History.jsonl", "data/History.jsonl", ""},
      {"q:\\STATS\\RUNS.JSONL", "stats/RUNS.JSONL", "VAVUVEVE_DRIVE_Q"},
  };
  const mode_t mask = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PosixPlatform platform;
    const Opened<HistoryFile> opened = platform.open_history_file(c.name);
    ASSERT_NE(nullptr, opened.file) << opened.error;
    EXPECT_EQ("", opened.error);
    EXPECT_EQ(c.variable, opened.host.variable);
    EXPECT_TRUE(fs::equivalent(c.created, opened.host.path));
    unsigned char buffer[16];
    EXPECT_EQ(0, opened.file->size());
    const Count read = opened.file->read_at(0, buffer, sizeof buffer);
    EXPECT_EQ(0u, read.count);
    EXPECT_EQ("", read.error);
    EXPECT_EQ("", contents(c.created));
    struct stat info;
    ASSERT_EQ(0, stat(c.created.c_str(), &info));
    EXPECT_EQ(0644u, info.st_mode & 07777);
  }
  umask(mask);
  unsetenv("VAVUVEVE_DRIVE_Q");
}

TEST_F(PosixPlatformTest, AHistoryIsReadAsItWasAndAddedToAtItsEnd) {
  std::string old;
  for (int i = 0; i < 5000; ++i) {
    old += static_cast<char>(i * 7 % 256);  // NUL, CR, LF, ^Z and all
  }
  write("history.jsonl", old);
  {
    PosixPlatform platform;
    const std::unique_ptr<HistoryFile> history =
        platform.open_history_file("HISTORY.JSONL").file;
    ASSERT_NE(nullptr, history);
    std::string read(1000, '\0');
    ASSERT_EQ(1000u,
              history
                  ->read_at(0, reinterpret_cast<unsigned char*>(&read[0]),
                            read.size())
                  .count);
    EXPECT_TRUE(history->append("{\"run\":1}\n").ok());
    EXPECT_EQ(old + "{\"run\":1}\n", contents("history.jsonl"));
    // Reads go on at any offset, and end where the old bytes end.
    EXPECT_EQ(static_cast<std::int64_t>(old.size()), history->size());
    unsigned char buffer[700];
    while (const std::size_t got =
               history
                   ->read_at(static_cast<std::int64_t>(read.size()), buffer,
                             sizeof buffer)
                   .count) {
      read.append(buffer, buffer + got);
    }
    EXPECT_EQ(old, read);
    EXPECT_EQ("", history->append("{\"run\":2}\n").error);
  }
  const std::string both = old + "{\"run\":1}\n{\"run\":2}\n";
  EXPECT_EQ(both, contents("history.jsonl"));
  PosixPlatform platform;
  const std::unique_ptr<HistoryFile> again =
      platform.open_history_file("history.jsonl").file;
  ASSERT_NE(nullptr, again);
  std::string read(both.size() + 10, '\0');
  EXPECT_EQ(
      both.size(),
      again->read_at(0, reinterpret_cast<unsigned char*>(&read[0]), read.size())
          .count);
  EXPECT_EQ(both, read.substr(0, both.size()));
}

TEST_F(PosixPlatformTest, AHistoryHeldByOneRunIsRefusedToAnother) {
  write("history.jsonl", "{}\n");
  // 0: opened; 1: refused as in use; 2: anything else.
  const auto open_in_another_run = [] {
    return status_in_child([] {
      PosixPlatform platform;
      const Opened<HistoryFile> opened =
          platform.open_history_file("HISTORY.JSONL");
      if (opened.file != nullptr) {
        return 0;
      }
      return opened.error == messages::kReportInUse ? 1 : 2;
    });
  };
  {
    PosixPlatform platform;
    const std::unique_ptr<HistoryFile> held =
        platform.open_history_file("history.jsonl").file;
    ASSERT_NE(nullptr, held);
    EXPECT_EQ(1, open_in_another_run());
    EXPECT_TRUE(held->append("{\"run\":1}\n").ok());
  }
  EXPECT_EQ(0, open_in_another_run());
  EXPECT_EQ("{}\n{\"run\":1}\n", contents("history.jsonl"));
}

TEST_F(PosixPlatformTest, AHistoryMustBeARegularFileThisProcessMayWrite) {
  fs::create_directory("DATA");
  ASSERT_EQ(0, mkfifo("fifo", 0600));
  struct Case {
    std::string name;
    std::string reason;
  };
  const Case cases[] = {
      {"DATA", "Is a directory"},
      {"fifo", "not a regular file"},
      {"/dev/null", "not a regular file"},
      {"missing\\HISTORY.JSONL", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    alarm(10);  // should a FIFO stall the open
    PosixPlatform platform;
    const Opened<HistoryFile> opened = platform.open_history_file(c.name);
    alarm(0);
    EXPECT_EQ(nullptr, opened.file);
    EXPECT_EQ(c.reason, opened.error);
  }
  EXPECT_EQ((std::vector<std::string>{"DATA", "fifo"}), folder_entries());

  write("history.jsonl", "{}\n");
  ASSERT_EQ(0, chmod("history.jsonl", 0444));
  EXPECT_EQ(
      0, status_in_child([] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
          return 2;  // root could write it: run as nobody
        }
        PosixPlatform platform;
        const Opened<HistoryFile> refused =
            platform.open_history_file("history.jsonl");
        return refused.file == nullptr && refused.error == "Permission denied"
                   ? 0
                   : 1;
      }));
  EXPECT_EQ("{}\n", contents("history.jsonl"));
}

TEST_F(PosixPlatformTest, TheHistoryAndTheInputsAreKeptOffEachOther) {
  write("Config.dat", "configuration bytes");
  write("history.jsonl", "{}\n");
  fs::create_hard_link("Config.dat", "hard.jsonl");
  fs::create_symlink("history.jsonl", "soft.txt");
  PosixPlatform platform;
  ASSERT_NE(nullptr, platform.open_input_file("CONFIG.DAT").file);
  for (const std::string name : {"Config.dat", "config.DAT", "hard.jsonl"}) {
    SCOPED_TRACE("history " + name);
    const Opened<HistoryFile> refused = platform.open_history_file(name);
    EXPECT_EQ(nullptr, refused.file);
    EXPECT_EQ(messages::kReportIsAnInput, refused.error);
  }
  const std::unique_ptr<HistoryFile> history =
      platform.open_history_file("HISTORY.JSONL").file;
  ASSERT_NE(nullptr, history);
  for (const std::string name :
       {"history.jsonl", "./HISTORY.JSONL", "soft.txt"}) {
    SCOPED_TRACE("report " + name);
    const Opened<ReportFile> refused = platform.open_report_file(name, {});
    EXPECT_EQ(nullptr, refused.file);
    EXPECT_EQ("", refused.error);
    EXPECT_EQ("HISTORY.JSONL", refused.same_file_as);
  }
  EXPECT_EQ("configuration bytes", contents("Config.dat"));
  EXPECT_EQ("{}\n", contents("history.jsonl"));
  EXPECT_NE(nullptr, platform.open_report_file("report.txt", {}).file);
}

TEST_F(PosixPlatformTest,
       AnAppendPastTheFileSizeLimitFailsAndKeepsTheOldBytes) {
  const std::string old = "{\"run\":1}\n";
  write("history.jsonl", old);
  EXPECT_EQ(0, status_in_child([] {
              prepare_standard_streams();  // SIGXFSZ would end the process
              const rlimit limit{100, 100};
              setrlimit(RLIMIT_FSIZE, &limit);
              PosixPlatform platform;
              const std::unique_ptr<HistoryFile> history =
                  platform.open_history_file("history.jsonl").file;
              return history != nullptr &&
                             history->append(std::string(300, 'x')).error ==
                                 "File too large"
                         ? 0
                         : 1;
            }));
  // What fitted under the limit stays after the old bytes.
  const std::string now = contents("history.jsonl");
  EXPECT_LE(now.size(), 100u);
  EXPECT_EQ(old, now.substr(0, old.size()));
  EXPECT_EQ(std::string(now.size() - old.size(), 'x'), now.substr(old.size()));
}

// Each step of putting a report in place that fails leaves the old report
// whole and no new file: a write, the flush to the disk before the new
// report takes the old one's place, the rename.
TEST_F(PosixPlatformTest, AFailingWriteSyncOrRenameLeavesTheOldReportWhole) {
  for (const SystemCall call :
       {SystemCall::kWrite, SystemCall::kSync, SystemCall::kRename}) {
    SCOPED_TRACE(static_cast<int>(call));
    write("STATS.ANS", "old bulletin\r\n");
    testing_support::FailingCall faults(call, EIO, "STATS.ANS");
    PosixPlatform platform(&faults);
    const std::unique_ptr<ReportFile> report =
        platform.open_report_file("STATS.ANS", {}).file;
    ASSERT_NE(nullptr, report);
    report->write("new bulletin\r\n");
    EXPECT_EQ(std::strerror(EIO), report->close().error);
    EXPECT_EQ(1, faults.seen());
    EXPECT_EQ("old bulletin\r\n", contents("STATS.ANS"));
    EXPECT_EQ(std::vector<std::string>{"STATS.ANS"}, folder_entries());
  }
}

// A line that cannot be added, or flushed to the disk once added, is taken
// back: the history is as it was.
TEST_F(PosixPlatformTest, AFailingAppendOrSyncOfTheHistoryIsTakenBack) {
  for (const SystemCall call : {SystemCall::kAppend, SystemCall::kSync}) {
    SCOPED_TRACE(static_cast<int>(call));
    write("history.jsonl", "{\"run\":1}\n");
    testing_support::FailingCall faults(call, ENOSPC, "history.jsonl");
    PosixPlatform platform(&faults);
    const std::unique_ptr<HistoryFile> history =
        platform.open_history_file("history.jsonl").file;
    ASSERT_NE(nullptr, history);
    EXPECT_EQ(std::strerror(ENOSPC), history->append("{\"run\":2}\n").error);
    EXPECT_EQ(1, faults.seen());
    EXPECT_EQ("{\"run\":1}\n", contents("history.jsonl"));
  }
}

// Counts the calls of one kind, failing none.
class CountedCalls : public Faults {
 public:
  explicit CountedCalls(SystemCall call) : call_(call) {}
  std::optional<int> failure(SystemCall call, std::string_view path) override {
    if (call == call_) {
      paths.emplace_back(path);
    }
    return std::nullopt;
  }
  std::vector<std::string> paths;

 private:
  SystemCall call_;
};

// Several reports: each synced once before any is put in place, then each
// folder once, however many reports it holds.
TEST_F(PosixPlatformTest, EachReportAndEachFolderIsSyncedOnce) {
  fs::create_directory("web");
  CountedCalls syncs(SystemCall::kSync);
  PosixPlatform platform(&syncs);
  std::vector<std::unique_ptr<ReportFile>> reports;
  for (const char* name :
       {"STATS.ANS", "STATS.TXT", "web/STATS.HTM", "web/STATS.JSN"}) {
    reports.push_back(platform.open_report_file(name, {}).file);
    ASSERT_NE(nullptr, reports.back());
    reports.back()->write(name);
    EXPECT_TRUE(reports.back()->flush().ok());
  }
  EXPECT_EQ(4u, syncs.paths.size());
  std::vector<std::string> folders;
  for (const std::unique_ptr<ReportFile>& report : reports) {
    EXPECT_TRUE(report->close().ok());
    folders.push_back(report->placed_in());
  }
  EXPECT_EQ(4u, syncs.paths.size());  // closing synced nothing more
  platform.sync_folders(folders);
  EXPECT_EQ(
      (std::vector<std::string>{".", "web/"}),
      std::vector<std::string>(syncs.paths.begin() + 4, syncs.paths.end()));
  EXPECT_EQ("STATS.ANS", contents("STATS.ANS"));
  EXPECT_EQ("web/STATS.JSN", contents("web/STATS.JSN"));
}

// The sync of any one report failing leaves that old report whole, and the
// others are put in place.
TEST_F(PosixPlatformTest, AFailingSyncOfOneOfSeveralReportsKeepsItsOldReport) {
  const std::vector<std::string> names = {"A.ANS", "B.TXT", "C.JSN"};
  for (std::size_t failing = 0; failing < names.size(); ++failing) {
    SCOPED_TRACE(names[failing]);
    for (const std::string& name : names) {
      write(name, "old " + name);
    }
    testing_support::FailingCall faults(SystemCall::kSync, EIO,
                                        names[failing] + ".VAVUveve-new");
    PosixPlatform platform(&faults);
    std::vector<std::unique_ptr<ReportFile>> reports;
    for (const std::string& name : names) {
      reports.push_back(platform.open_report_file(name, {}).file);
      ASSERT_NE(nullptr, reports.back());
      reports.back()->write("new " + name);
      reports.back()->flush();
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(i != failing, reports[i]->close().ok());
      EXPECT_EQ((i == failing ? "old " : "new ") + names[i],
                contents(names[i]));
    }
    EXPECT_EQ(names, folder_entries());
  }
}

}  // namespace
}  // namespace platform
