// The report replaced whole: the binary writes it beside the old one and puts
// it in the old one's place only when it is complete, so that a run that
// fails or is stopped leaves last time's bulletin byte for byte and no file
// of its own; the old report's permissions and links, a file left by a killed
// run, and a report that is not a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bbs_builder.h"
#include "e2e/e2e_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kOldReport = "last week's bulletin\r\n";
// The file a run writes STATS.ANS to, spelt out here so that a changed name
// (which a later run must find again) fails the tests.
const std::string kNewFile = ".STATS.ANS.VAVUveve-new";
const std::string kWriteFailure =
    "\n  Error: could not write output file STATS.ANS.\n";

// A board of three records; the scan is over at once.
void write_small_board(const TempDir& dir, const std::string& folder = ".") {
  dir.write(folder + "/Config.dat",
            bbs_builder::config_record("DATA\\", "Replace BBS"));
  dir.write(folder + "/DATA/USER.LST", three_users());
}

// Enough records that the progress lines fill the console pipe and hold the
// run mid-scan until the test reads on.
void write_long_board(const TempDir& dir) {
  ASSERT_TRUE(make_sample_board(dir.path(), 5000));
}

// The report a clean run writes for the small board.
std::string clean_report() {
  TempDir clean;
  write_small_board(clean);
  EXPECT_EQ(0, run_app(clean.path(), {"STATS.ANS"}).exit_status);
  return clean.read("STATS.ANS");
}

using Snapshot = std::vector<std::pair<std::string, std::string>>;

// The files of a snapshot but those named.
Snapshot without(Snapshot files, const std::vector<std::string>& names) {
  files.erase(std::remove_if(files.begin(), files.end(),
                             [&](const auto& file) {
                               return std::find(names.begin(), names.end(),
                                                file.first) != names.end();
                             }),
              files.end());
  return files;
}

// Every name below the folder, whatever it is (files, links, FIFOs).
std::vector<std::string> all_names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    names.push_back(entry.path().lexically_relative(dir.path()).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The reason line's start, and all of it where the system's words are
// known (Wine says them its own way).
void expect_reason(const std::string& posix_reason, const RunResult& result) {
  EXPECT_EQ(0u, result.errors.find("VAVUveve: STATS.ANS: ")) << result.errors;
  if (!app_is_windows()) {
    EXPECT_EQ("VAVUveve: STATS.ANS: " + posix_reason + "\n", result.errors);
  }
}

// A small tmpfs mounted on a folder for the life of the object, for a full
// disk; only root may mount one.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& folder) : folder_(folder) {
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=128k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) {
      umount(folder_.c_str());
    }
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }

  // Writes `name` until the disk refuses more.
  void fill(const std::string& name) const {
    const int fd = open((folder_ + "/" + name).c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_LE(0, fd);
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

TEST(ReplaceWhole, AFailedWriteLeavesTheOldReportAsItWas) {
  struct Case {
    const char* how;
    bool full_disk;  // else a file-size limit
    bool old_report;
    std::string reason;
  };
  const Case cases[] = {
      {"file-size limit", false, true, "File too large"},
      {"file-size limit, first report", false, false, "File too large"},
      {"full disk", true, true, "No space left on device"},
      {"full disk, first report", true, false, "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    if (!c.full_disk && app_is_windows()) {
      continue;  // a POSIX limit
    }
    TempDir dir;
    std::optional<SmallDisk> disk;
    RunOptions options;
    if (c.full_disk) {
      if (geteuid() != 0) {
        std::cout << "[  SKIPPED ] " << c.how
                  << ": only root may mount the small disk\n";
        continue;
      }
      disk.emplace(dir.path());
      ASSERT_TRUE(disk->mounted()) << "cannot mount a tmpfs";
    } else {
      options.file_size_limit = 512;  // the report needs about 1000 bytes
    }
    write_small_board(dir);
    if (c.old_report) {
      dir.write("STATS.ANS", kOldReport);
    }
    if (disk) {
      disk->fill("filler");
    }
    const auto before = dir.snapshot();

    const RunResult result = run_app(dir.path(), {"STATS.ANS"}, options);
    EXPECT_EQ(255, result.exit_status);
    EXPECT_EQ(console_text(kBanner + progress_lines(0, 2, 2) + kWriteFailure),
              result.console);
    expect_reason(c.reason, result);
    EXPECT_EQ(before, dir.snapshot());
    EXPECT_EQ(c.old_report, dir.exists("STATS.ANS"));
  }
}

TEST(ReplaceWhole, AStopDuringTheScanLeavesTheOldReportAsItWas) {
  struct Case {
    const char* how;
    int signal_number;
    bool old_report;
  };
  const Case cases[] = {
      {"Ctrl-C", SIGINT, true},
      {"Ctrl-C, first report", SIGINT, false},
      {"SIGTERM", SIGTERM, true},
      {"SIGTERM, first report", SIGTERM, false},
      {"a closed terminal", SIGHUP, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    if (app_is_windows() && c.signal_number != SIGINT) {
      continue;  // Windows has only its console's Ctrl-C
    }
    TempDir dir;
    write_long_board(dir);
    if (c.old_report) {
      dir.write("STATS.ANS", kOldReport);
    }
    const auto before = dir.snapshot();

    StartedApp app(dir.path(), {"STATS.ANS"});
    ASSERT_TRUE(app.read_console_until("Processing user #"));
    // Mid-scan: the run holds its new file; the bulletin is last week's.
    EXPECT_TRUE(dir.exists(kNewFile));
    EXPECT_EQ(c.old_report, dir.exists("STATS.ANS"));
    app.send_signal(c.signal_number);
    if (app_is_windows()) {
      // Wine hands the signal to a console handler thread of its own, while
      // the run stays blocked on its full console: the test reads on only
      // once the handler has removed the new file (or after ten seconds, to
      // fail below), so that the scan cannot finish first.
      const auto deadline =
          std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (dir.exists(kNewFile) &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    const RunResult result = app.finish();

    // On Windows the console's default handler ends the process, with a
    // status of its own choosing (Wine 8's is 0): the files tell.
    if (!app_is_windows()) {
      EXPECT_EQ(c.signal_number, result.signal);
    }
    EXPECT_EQ("", result.errors);
    EXPECT_EQ(before, dir.snapshot());
    EXPECT_FALSE(dir.exists(kNewFile));
  }
}

TEST(ReplaceWhole, AFileLeftByAKilledRunIsRemovedByTheNext) {
  const std::string clean = clean_report();
  struct Case {
    const char* how;
    bool killed;  // else a left file of these bytes, longer than a report
    bool old_report;
  };
  const Case cases[] = {
      {"killed mid-scan", true, true},
      {"killed mid-scan on a first report", true, false},
      {"left with bytes", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    write_long_board(dir);
    if (c.old_report) {
      dir.write("STATS.ANS", kOldReport);
    }
    const Snapshot before = dir.snapshot();
    if (c.killed) {
      StartedApp app(dir.path(), {"STATS.ANS"});
      ASSERT_TRUE(app.read_console_until("Processing user #"));
      app.send_signal(SIGKILL);
      EXPECT_EQ(SIGKILL, app.finish().signal);
    } else {
      dir.write(kNewFile, std::string(5000, '#'));
    }
    // One file is left, under its fixed name, and the rest is as it was.
    ASSERT_TRUE(dir.exists(kNewFile));
    EXPECT_EQ(before, without(dir.snapshot(), {kNewFile}));

    // The next run, on a small list, writes over it and leaves only the
    // report.
    write_small_board(dir);
    const Snapshot inputs = without(dir.snapshot(), {"STATS.ANS", kNewFile});
    ASSERT_EQ(0, run_app(dir.path(), {"STATS.ANS"}).exit_status);
    EXPECT_FALSE(dir.exists(kNewFile));
    EXPECT_EQ(clean, dir.read("STATS.ANS"));
    EXPECT_EQ(inputs, without(dir.snapshot(), {"STATS.ANS"}));
  }
}

// Whatever stands under the new file's name is never written through: its
// name goes, and the file behind it (a hard link's, a symbolic link's) stays
// as it was.
TEST(ReplaceWhole, ALeftoverThatIsALinkIsRemovedNotWrittenThrough) {
  if (app_is_windows()) {
    GTEST_SKIP() << "POSIX links and FIFOs";
  }
  const std::string clean = clean_report();
  const std::string other = "a file of the sysop's\n";
  struct Case {
    const char* how;
    std::function<int(const std::string&, const std::string&)> make;
  };
  const Case cases[] = {
      {"a hard link",
       [](const std::string& target, const std::string& name) {
         return link(target.c_str(), name.c_str());
       }},
      {"a symbolic link",
       [](const std::string& target, const std::string& name) {
         return symlink(target.c_str(), name.c_str());
       }},
      {"a FIFO",
       [](const std::string&, const std::string& name) {
         return mkfifo(name.c_str(), 0600);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    write_small_board(dir);
    dir.write("other.txt", other);
    dir.write("STATS.ANS", kOldReport);
    ASSERT_EQ(0, c.make(dir / "other.txt", dir / kNewFile));
    const RunResult result = run_app(dir.path(), {"-q", "STATS.ANS"});
    EXPECT_EQ(0, result.exit_status) << result.errors;
    EXPECT_EQ("", result.errors);
    EXPECT_EQ(clean, dir.read("STATS.ANS"));
    EXPECT_EQ(other, dir.read("other.txt"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / kNewFile)));
  }
}

mode_t process_umask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

TEST(ReplaceWhole, TheNewReportKeepsTheOldOnesPermissionsAndOwner) {
  if (app_is_windows()) {
    GTEST_SKIP() << "POSIX permission bits; ReplaceFileW keeps a Windows "
                    "file's own";
  }
  struct Case {
    const char* how;
    int old_mode;  // -1: no old report
    // The old report's owner and group, set only where the test may.
    int owner = -1;
    int group = -1;
  };
  const Case cases[] = {
      {"0640", 0640},
      {"0604", 0604},
      {"0600 and another owner and group", 0600, 1234, 5678},
      {"0664 and another group", 0664, -1, 5678},
      {"a first report gets a new file's bits", -1},
  };
  const std::string clean = clean_report();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    if ((c.owner >= 0 || c.group >= 0) && geteuid() != 0) {
      std::cout << "[  SKIPPED ] " << c.how
                << ": only root may give files away\n";
      continue;
    }
    TempDir dir;
    write_small_board(dir);
    const std::string report = dir / "STATS.ANS";
    struct stat old {};
    if (c.old_mode >= 0) {
      dir.write("STATS.ANS", kOldReport);
      ASSERT_EQ(0, chmod(report.c_str(), static_cast<mode_t>(c.old_mode)));
      ASSERT_EQ(0, chown(report.c_str(), static_cast<uid_t>(c.owner),
                         static_cast<gid_t>(c.group)));
      ASSERT_EQ(0, stat(report.c_str(), &old));
    }

    ASSERT_EQ(0, run_app(dir.path(), {"STATS.ANS"}).exit_status);
    EXPECT_EQ(clean, dir.read("STATS.ANS"));
    struct stat now {};
    ASSERT_EQ(0, stat(report.c_str(), &now));
    if (c.old_mode >= 0) {
      EXPECT_NE(old.st_ino, now.st_ino);  // a new file, not the old rewritten
      EXPECT_EQ(static_cast<mode_t>(c.old_mode), now.st_mode & 07777);
      EXPECT_EQ(old.st_uid, now.st_uid);
      EXPECT_EQ(old.st_gid, now.st_gid);
    } else {
      EXPECT_EQ(0666 & ~process_umask(), now.st_mode & 07777);
    }
  }
}

TEST(ReplaceWhole, AReportReachedThroughALinkReplacesTheLinksTarget) {
  if (app_is_windows()) {
    GTEST_SKIP() << "POSIX symbolic links";
  }
  struct Case {
    const char* how;
    std::vector<std::pair<std::string, std::string>> links;  // name, text
    std::string target;  // where the report must be
    bool target_exists;
  };
  TempDir outside;
  const Case cases[] = {
      {"a link into another folder",
       {{"STATS.ANS", "BULLETIN/STATS.ANS"}},
       "BULLETIN/STATS.ANS",
       true},
      {"a link to a link",
       {{"STATS.ANS", "BULLETIN/LINK.ANS"}, {"BULLETIN/LINK.ANS", "REAL.ANS"}},
       "BULLETIN/REAL.ANS",
       true},
      {"an absolute link",
       {{"STATS.ANS", outside / "ABS.ANS"}},
       outside / "ABS.ANS",
       true},
      {"a link to a report not yet written",
       {{"STATS.ANS", "BULLETIN/NEW.ANS"}},
       "BULLETIN/NEW.ANS",
       false},
  };
  const std::string clean = clean_report();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    write_small_board(dir);
    dir.make_dir("BULLETIN");
    const fs::path target = fs::path(c.target).is_absolute()
                                ? fs::path(c.target)
                                : fs::path(dir / c.target);
    if (c.target_exists) {
      testing_support::write_file(
          target.string(),
          bbs_builder::Bytes(kOldReport.begin(), kOldReport.end()));
    }
    for (const auto& [name, text] : c.links) {
      fs::create_symlink(text, dir / name);
    }
    const std::vector<std::string> names = all_names(dir);

    const RunResult result = run_app(dir.path(), {"STATS.ANS"});
    EXPECT_EQ(0, result.exit_status) << result.errors;
    for (const auto& [name, text] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
      EXPECT_EQ(text, fs::read_symlink(dir / name).string());
    }
    EXPECT_EQ(clean, testing_support::read_file(target.string()));
    std::vector<std::string> expected_names = names;
    if (!c.target_exists) {
      expected_names.push_back(c.target);
      std::sort(expected_names.begin(), expected_names.end());
    }
    EXPECT_EQ(expected_names, all_names(dir));
    fs::remove(target);
    EXPECT_TRUE(fs::is_empty(outside.path()));
  }
}

TEST(ReplaceWhole, AReportThatIsAFifoIsWrittenAsItIs) {
  if (app_is_windows()) {
    GTEST_SKIP() << "a POSIX FIFO";
  }
  const std::string clean = clean_report();
  TempDir dir;
  write_small_board(dir);
  ASSERT_EQ(0, mkfifo((dir / "STATS.ANS").c_str(), 0644));
  const std::vector<std::string> names = all_names(dir);
  std::string read_back;
  std::thread reader([&] { read_back = dir.read("STATS.ANS"); });
  const RunResult result = run_app(dir.path(), {"STATS.ANS"});
  // Should the run not have opened the FIFO, this lets the reader go.
  const int writer = open((dir / "STATS.ANS").c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) {
    close(writer);
  }
  reader.join();
  EXPECT_EQ(0, result.exit_status);
  EXPECT_EQ(clean, read_back);
  EXPECT_EQ(names, all_names(dir));  // nothing made beside it
}

TEST(ReplaceWhole, AStopLeavesNoNewFileOfAnyOutput) {
  if (app_is_windows()) {
    GTEST_SKIP() << "the stop signals of POSIX";
  }
  // However many outputs there are, each new file goes.
  for (const int outputs : {2, 40}) {
    for (const int signal_number : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::to_string(outputs) + " outputs, signal " +
                   std::to_string(signal_number));
      TempDir dir;
      write_long_board(dir);
      dir.write("STATS.ANS", kOldReport);
      const auto before = dir.snapshot();
      std::vector<std::string> arguments = {"STATS.ANS"};
      for (int i = 0; i < outputs; ++i) {
        arguments.push_back("-o");
        arguments.push_back("text:R" + std::to_string(i) + ".TXT");
      }
      StartedApp app(dir.path(), arguments);
      ASSERT_TRUE(app.read_console_until("Processing user #"));
      EXPECT_TRUE(
          dir.exists(".R" + std::to_string(outputs - 1) + ".TXT.VAVUveve-new"));
      app.send_signal(signal_number);
      const RunResult result = app.finish();
      EXPECT_EQ(signal_number, result.signal);
      EXPECT_EQ(before, dir.snapshot());
      for (const std::string& name : all_names(dir)) {
        EXPECT_EQ(std::string::npos, name.find("VAVUveve-new")) << name;
      }
    }
  }
}

// A program of the Windows build's that holds STATS.ANS in `dir` open as a
// board holds its bulletin, letting others only read it, for `milliseconds`;
// it holds it once made.
class BulletinHolder {
 public:
  BulletinHolder(const std::string& command, const TempDir& dir,
                 int milliseconds) {
    const std::string line = "cd '" + dir.path() + "' && " + command +
                             " STATS.ANS " + std::to_string(milliseconds);
    pipe_ = popen(line.c_str(), "r");
    char said[16] = {};
    held_ = pipe_ != nullptr &&
            std::fgets(said, sizeof said, pipe_) != nullptr &&
            std::string(said).rfind("held", 0) == 0;
  }
  ~BulletinHolder() {
    if (pipe_ != nullptr) {
      pclose(pipe_);
    }
  }
  BulletinHolder(const BulletinHolder&) = delete;
  BulletinHolder& operator=(const BulletinHolder&) = delete;
  bool held() const { return held_; }

 private:
  std::FILE* pipe_ = nullptr;
  bool held_ = false;
};

TEST(HeldOpen, ABulletinHeldOpenIsWaitedForAndThenLeftAsItWas) {
  const char* holder = std::getenv("VAVUVEVE_HOLD_OPEN");
  if (!app_is_windows() || holder == nullptr) {
    GTEST_SKIP() << "Windows sharing modes, under Wine";
  }
  TempDir dir;
  write_small_board(dir);
  dir.write("STATS.ANS", kOldReport);
  const auto before = dir.snapshot();
  {
    // Held past the run's wait: refused, the old bulletin whole.
    BulletinHolder held(holder, dir, 8000);
    ASSERT_TRUE(held.held());
    const RunResult refused = run_app(dir.path(), {"--wait=1", "STATS.ANS"});
    EXPECT_EQ(255, refused.exit_status);
    EXPECT_NE(std::string::npos,
              refused.console.find(console_text(kWriteFailure)))
        << refused.console;
    EXPECT_NE(std::string::npos,
              refused.errors.find("held open by another program"))
        << refused.errors;
    // Standard output is a pipe: the wait is not told there.
    EXPECT_EQ(std::string::npos, refused.console.find("Waiting"))
        << refused.console;
    EXPECT_EQ(before, dir.snapshot());
  }
  {
    // On a console the wait is told, in one line after the progress line;
    // -q leaves it out.
    BulletinHolder held(holder, dir, 8000);
    ASSERT_TRUE(held.held());
    RunOptions on_terminal;
    on_terminal.stdout_mode = Stdout::kTerminal;
    on_terminal.environment = {{"LANG", "C.UTF-8"}};
    const RunResult told =
        run_app(dir.path(), {"--wait=1", "STATS.ANS"}, on_terminal);
    EXPECT_EQ(255, told.exit_status);
    EXPECT_NE(std::string::npos,
              told.console.find("  Waiting up to 1 s for STATS.ANS, which "
                                "another program holds open..."))
        << told.console;
    const RunResult quiet =
        run_app(dir.path(), {"-q", "--wait=1", "STATS.ANS"}, on_terminal);
    EXPECT_EQ(255, quiet.exit_status);
    EXPECT_EQ(std::string::npos, quiet.console.find("Waiting"))
        << quiet.console;
    EXPECT_EQ(before, dir.snapshot());
  }
  {
    // Let go within the wait: the run goes on and completes.
    BulletinHolder held(holder, dir, 3000);
    ASSERT_TRUE(held.held());
    const RunResult waited = run_app(dir.path(), {"--wait=30", "STATS.ANS"});
    EXPECT_EQ(0, waited.exit_status) << waited.errors;
    EXPECT_NE(std::string::npos,
              dir.read("STATS.ANS").find("System user statistics"));
    EXPECT_FALSE(dir.exists(kNewFile));
  }
}

}  // namespace
}  // namespace e2e
