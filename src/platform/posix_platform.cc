#include "platform/posix_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "dates/civil_date.h"
#include "messages/reasons.h"
#include "platform/path_lookup.h"
#include "platform/report_file_base.h"

namespace platform {
namespace {

// The system's words for the error in errno.
std::string system_reason() {
  return std::strerror(errno);
}

// True, with errno set to the code it fails with, when the test's faults
// make this call fail.
bool fails(Faults* faults, SystemCall call, const std::string& path) {
  if (const std::optional<int> code = injected(faults, call, path)) {
    errno = *code;
    return true;
  }
  return false;
}

// See PosixLocalTime.
constexpr bool kReadZoneFile = !VAVUVEVE_PLAIN_ZONE_FILE;

// Far more than any zone file holds (the largest are a few KiB); a larger
// file is no zone file this program reads.
constexpr std::int64_t kMostZoneFileBytes = 1 << 20;

// Set by prepare_standard_streams(): standard output was closed when the
// program started, and the /dev/null now behind descriptor 1 only keeps its
// number taken.
bool standard_output_was_closed = false;

class PosixInputFile : public InputFile {
 public:
  // `path` names the file for the test's faults.
  explicit PosixInputFile(int fd, Faults* faults = nullptr,
                          std::string path = {})
      : fd_(fd), faults_(faults), path_(std::move(path)) {}
  ~PosixInputFile() override { ::close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  Count read(unsigned char* buffer, std::size_t size) override {
    if (fails(faults_, SystemCall::kRead, path_)) {
      return {0, system_reason()};
    }
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) {
        return {static_cast<std::size_t>(got)};
      }
      if (errno != EINTR) {
        return {0, system_reason()};
      }
    }
  }

  std::int64_t length() override {
    struct stat info;
    if (fstat(fd_, &info) != 0) {
      return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
  }

  std::int64_t position() override {
    return static_cast<std::int64_t>(lseek(fd_, 0, SEEK_CUR));
  }

  Count read_at(std::int64_t offset, unsigned char* buffer,
                std::size_t size) override {
    for (;;) {
      const ssize_t got = pread(fd_, buffer, size, static_cast<off_t>(offset));
      if (got >= 0) {
        return {static_cast<std::size_t>(got)};
      }
      if (errno == ESPIPE) {
        return {};  // a pipe, read only as it comes
      }
      if (errno != EINTR) {
        return {0, system_reason()};
      }
    }
  }

 private:
  int fd_;
  Faults* faults_;
  std::string path_;
};

// Writes all of `bytes`: nothing, or the errno the write failed with.
std::optional<int> write_to_fd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return std::nullopt;
}

// Writes all of `bytes` to the file at `path` open as `fd`, unless the
// test's faults fail the write. A write whose reader had gone is told so.
Done write_file(int fd, std::string_view bytes, Faults* faults,
                const std::string& path) {
  if (fails(faults, SystemCall::kWrite, path)) {
    return {system_reason()};
  }
  if (const std::optional<int> code = write_to_fd(fd, bytes)) {
    return {std::string(std::strerror(*code)), *code == EPIPE};
  }
  return {};
}

// A report written as the bytes come: standard output, a FIFO, a device.
class InPlaceReportFile : public ReportFileBase {
 public:
  explicit InPlaceReportFile(int fd, Faults* faults = nullptr,
                             std::string path = {})
      : fd_(fd), faults_(faults), path_(std::move(path)) {}
  ~InPlaceReportFile() override {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  InPlaceReportFile(const InPlaceReportFile&) = delete;
  InPlaceReportFile& operator=(const InPlaceReportFile&) = delete;

 private:
  Done write_all(std::string_view bytes) override {
    return write_file(fd_, bytes, faults_, path_);
  }

  Done finish(bool) override {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
      return {system_reason()};
    }
    return {};
  }

  int fd_;
  Faults* faults_;
  std::string path_;
};

// The signals that stop a run from outside: Ctrl-C, kill's default, a closed
// terminal.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A new file that a stop removes, in the list below while this run holds it
// (a run writes its report and those of --output, as many as they are).
// The list changes only while the stop signals are held back (see
// StopSignalsHeld), so the handler never meets a change half made; its
// links are lock-free atomics, which a handler may read.
struct StopRemoval {
  const char* path = nullptr;
  std::atomic<StopRemoval*> next{nullptr};
};
std::atomic<StopRemoval*> new_files_to_remove{nullptr};
static_assert(std::atomic<StopRemoval*>::is_always_lock_free);

// With the stop signals held.
void hold_for_removal(StopRemoval& removal) {
  removal.next.store(new_files_to_remove.load());
  new_files_to_remove.store(&removal);
}

// With the stop signals held; nothing when `removal` is not held.
void let_go_of(StopRemoval& removal) {
  std::atomic<StopRemoval*>* link = &new_files_to_remove;
  while (StopRemoval* held = link->load()) {
    if (held == &removal) {
      link->store(held->next.load());
      return;
    }
    link = &held->next;
  }
}

// Removes the new files and ends the process as the signal would have:
// async-signal-safe calls only. The signal is blocked while the handler runs,
// so the one raised here arrives, with the default action, as it returns.
void remove_new_files_and_stop(int signal_number) {
  for (StopRemoval* held = new_files_to_remove.load(); held != nullptr;
       held = held->next.load()) {
    unlink(held->path);
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigaction(signal_number, &default_action, nullptr);
  static_cast<void>(raise(signal_number));  // a handler can do no more
}

sigset_t stop_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kStopSignals) {
    sigaddset(&set, signal_number);
  }
  return set;
}

// Installs the handler, once, for each stop signal the process does not
// ignore: a job started with SIGINT ignored (by nohup, or in the background
// of a shell) keeps it ignored.
void catch_stop_signals() {
  static bool caught = false;
  if (caught) {
    return;
  }
  caught = true;
  for (int signal_number : kStopSignals) {
    struct sigaction old_action {};
    if (sigaction(signal_number, nullptr, &old_action) != 0 ||
        old_action.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = remove_new_files_and_stop;
    action.sa_mask = stop_signal_set();
    sigaction(signal_number, &action, nullptr);
  }
}

// Holds the stop signals back for its life. Taking the new file, renaming it
// and removing it happen under one, so that the handler never removes a name
// that is not, or no longer, this run's.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    const sigset_t set = stop_signal_set();
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// The folder part of a path, with its slash; empty for a bare name.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The name part of a path.
std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Hands a folder's entries (a rename in it) on to the disk. A folder that
// cannot be synced (some file systems refuse) is left to the system: the new
// report is in place by then either way.
void sync_folder(const std::string& path, Faults* faults) {
  if (fails(faults, SystemCall::kSync, path)) {
    return;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    ::close(fd);
  }
}

// Flushes the file at `path` open as `fd` to the disk.
Done sync_file(int fd, Faults* faults, const std::string& path) {
  if (fails(faults, SystemCall::kSync, path) || fsync(fd) != 0) {
    return {system_reason()};
  }
  return {};
}

// The report on a disk, written to its new file (see ReplacingReportFile).
// The new file's lock is this run's hold on the report, from before the scan
// until after the rename.
class PosixReplacingReportFile : public ReplacingReportFile {
 public:
  // Made with the stop signals held. `fd` is the new file at `new_path`,
  // locked; `target` the report's path with every link followed.
  PosixReplacingReportFile(int fd, std::string new_path, std::string target,
                           Faults* faults)
      : fd_(fd),
        new_path_(std::move(new_path)),
        target_(std::move(target)),
        faults_(faults) {
    removal_.path = new_path_.c_str();
    hold_for_removal(removal_);
  }
  ~PosixReplacingReportFile() override { abandon_unless_finished(); }
  PosixReplacingReportFile(const PosixReplacingReportFile&) = delete;
  PosixReplacingReportFile& operator=(const PosixReplacingReportFile&) = delete;

 private:
  Done write_all(std::string_view bytes) override {
    return write_file(fd_, bytes, faults_, new_path_);
  }

  Done flush_new() override { return sync_file(fd_, faults_, new_path_); }

  Done put_in_place() override {
    const StopSignalsHeld held;
    if (fails(faults_, SystemCall::kRename, target_) ||
        rename(new_path_.c_str(), target_.c_str()) != 0) {
      return {system_reason()};
    }
    let_go_of(removal_);
    return {};
  }

  std::string folder_of_report() const override {
    const std::string folder = folder_of(target_);
    return folder.empty() ? std::string(".") : folder;
  }

  void remove_new() override {
    const StopSignalsHeld held;
    unlink(new_path_.c_str());
    let_go_of(removal_);
  }

  // Nothing is left to fail: the bytes were synced before the rename.
  void release() override { ::close(fd_); }

  int fd_;
  std::string new_path_;
  std::string target_;
  Faults* faults_;
  StopRemoval removal_;
};

FileId file_id(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino)};
}

// Open file description locks conflict with every other open of the file,
// this process's own included, so that a run cannot take a file twice; where
// the system has none, the process's own locks.
#ifdef F_OFD_SETLK
constexpr int kLockCommand = F_OFD_SETLK;
#else
constexpr int kLockCommand = F_SETLK;
#endif

// Takes the whole file for this run; other runs (and other opens of this
// run) that try the same are refused until it closes. `fd` must be open for
// writing.
std::optional<std::string> lock_for_this_run(int fd) {
  struct flock whole_file {};
  whole_file.l_type = F_WRLCK;
  whole_file.l_whence = SEEK_SET;
  if (fcntl(fd, kLockCommand, &whole_file) == 0) {
    return std::nullopt;
  }
  if (errno == EAGAIN || errno == EACCES) {
    return std::string(messages::kReportInUse);
  }
  return system_reason();
}
// Where a report name leads: the path itself, or the file its chain of
// symbolic links ends at (which need not exist yet). Read link by link
// rather than by realpath(), so that a link to a missing file leads to where
// that file is to be.
std::optional<std::string> follow_links(std::string path, std::string& reason) {
  constexpr int kMostLinks = 40;  // as the kernel allows, then ELOOP
  std::vector<char> text(PATH_MAX);
  for (int links = 0; links < kMostLinks; ++links) {
    const ssize_t size = readlink(path.c_str(), text.data(), text.size());
    if (size < 0) {
      if (errno == EINVAL || errno == ENOENT) {
        return path;  // not a link, or nothing there yet
      }
      reason = system_reason();
      return std::nullopt;
    }
    const std::string link(text.data(), static_cast<std::size_t>(size));
    if (!link.empty() && link[0] == '/') {
      path = link;
    } else {
      path = folder_of(path).append(link);
    }
  }
  reason = std::strerror(ELOOP);
  return std::nullopt;
}

// Whether `path` still names the file open as `fd`.
bool still_named(const std::string& path, int fd) {
  struct stat named;
  struct stat opened;
  return lstat(path.c_str(), &named) == 0 && fstat(fd, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Removes what a killed run left under a new file's name, whatever it is (a
// file, a link to another file, a FIFO), unless another run holds it: then,
// or when it cannot be removed, why not. Never writes to it.
std::optional<std::string> remove_leftover(const std::string& path) {
  const int fd = ::open(
      path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat info;
  if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    if (std::optional<std::string> held = lock_for_this_run(fd)) {
      ::close(fd);
      return held;  // a run that is still going
    }
  }
  // Removed while it is locked, where it could be: a run that opened it
  // meanwhile finds it gone once it has the lock (see take_new_file).
  std::optional<std::string> failure;
  if (unlink(path.c_str()) != 0 && errno != ENOENT) {
    failure = system_reason();
  }
  if (fd >= 0) {
    ::close(fd);
  }
  return failure;
}

// Makes and locks a fresh new file at `path`, this run's alone (O_EXCL):
// what a killed run left there is removed first (see remove_leftover).
// Another run may take or remove the name between our steps, in which case
// they are tried again.
std::optional<int> take_new_file(const std::string& path, std::string& reason) {
  constexpr int kMostTries = 10;
  for (int tries = 0; tries < kMostTries; ++tries) {
    const int fd = ::open(
        path.c_str(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno != EEXIST) {
        reason = system_reason();
        return std::nullopt;
      }
      if (std::optional<std::string> failure = remove_leftover(path)) {
        reason = *failure;
        return std::nullopt;
      }
      continue;
    }
    if (std::optional<std::string> failure = lock_for_this_run(fd)) {
      ::close(fd);
      reason = *failure;
      return std::nullopt;
    }
    if (still_named(path, fd)) {
      return fd;
    }
    ::close(fd);
  }
  reason = messages::kReportInUse;
  return std::nullopt;
}

mode_t current_umask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// Gives the new file the old report's permission bits and, as far as this
// process may, its owner and group (a sysop's run as root keeps the board's
// user; another user keeps at least a group it belongs to); a first report
// gets the bits a new file gets. What the file system refuses is left as it
// is: the report is written either way.
void keep_owner_and_mode(int fd, const struct stat* old) {
  if (old == nullptr) {
    fchmod(fd, 0666 & ~current_umask());
    return;
  }
  if (fchown(fd, old->st_uid, old->st_gid) != 0 && errno == EPERM) {
    static_cast<void>(fchown(fd, static_cast<uid_t>(-1), old->st_gid));
  }
  fchmod(fd, old->st_mode & 07777);
}

// Nothing when the file open as `fd` (a report's new file, the history) may
// be written, or why not: it must be a file, and not one of the inputs under
// this name.

// Nothing when the file open as `fd` (the history) may be written, or why
// not: it must be a file, and not one of the inputs under this name.
std::optional<std::string> check_file_to_write(int fd,
                                               const OpenedInputs& inputs) {
  struct stat info;
  if (fstat(fd, &info) != 0) {
    return system_reason();
  }
  if (inputs.contains(file_id(info))) {
    return std::string(messages::kReportIsAnInput);
  }
  if (!S_ISREG(info.st_mode)) {
    return std::string(messages::kNotARegularFile);
  }
  return std::nullopt;
}

// The report at `target` (links followed), written to its new file; `old`
// describes the old report, null when there is none.
Opened<ReportFile> open_replacing(const std::string& target,
                                  const struct stat* old, Faults* faults) {
  const long longest =
      pathconf(folder_of(target).empty() ? "." : folder_of(target).c_str(),
               _PC_NAME_MAX);
  const std::string new_path = new_report_path(
      target, "/",
      longest > 0 ? static_cast<std::size_t>(longest) : kLongestFileName);
  // Held from before the file is this run's until the handler knows it.
  const StopSignalsHeld held;
  catch_stop_signals();
  std::string reason;
  const std::optional<int> fd = take_new_file(new_path, reason);
  if (!fd) {
    return {nullptr, reason};
  }
  keep_owner_and_mode(*fd, old);
  return {
      std::make_unique<PosixReplacingReportFile>(*fd, new_path, target, faults),
      {}};
}

// A report that is not a file on a disk, opened as it is.
Opened<ReportFile> open_in_place(const std::string& host, Faults* faults) {
  const int fd = ::open(host.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return {nullptr, system_reason()};
  }
  return {std::make_unique<InPlaceReportFile>(fd, faults, host), {}};
}

// Where a file that does not exist yet at `path` is to be made: its folder
// and its name; nothing, with errno set, when the folder is not there.
std::optional<WrittenPlace> place_of_new(const std::string& path) {
  const std::string folder = folder_of(path);
  struct stat info;
  if (stat(folder.empty() ? "." : folder.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return WrittenPlace{std::nullopt, file_id(info), name_of(path)};
}

// The history, open for reading and appending, and locked for this run.
class PosixHistoryFile : public HistoryFile {
 public:
  // `held` is the file's length when it was opened; `created` whether this
  // run made it.
  PosixHistoryFile(int fd, off_t held, std::string path, bool created,
                   Faults* faults)
      : fd_(fd),
        held_(held),
        path_(std::move(path)),
        created_(created),
        faults_(faults) {}
  // A history this run made and added nothing to goes again, removed while
  // it is still locked.
  ~PosixHistoryFile() override {
    if (created_ && !appended_) {
      unlink(path_.c_str());
    }
    ::close(fd_);
  }
  PosixHistoryFile(const PosixHistoryFile&) = delete;
  PosixHistoryFile& operator=(const PosixHistoryFile&) = delete;

  std::int64_t size() const override { return held_; }

  // At the offset asked for, which no append moves.
  Count read_at(std::int64_t offset, unsigned char* buffer,
                std::size_t size) override {
    if (offset < 0 || offset >= held_) {
      return {};
    }
    if (fails(faults_, SystemCall::kRead, path_)) {
      return {0, system_reason()};
    }
    const std::size_t left = static_cast<std::size_t>(held_ - offset);
    for (;;) {
      const ssize_t got = pread(fd_, buffer, std::min(size, left), offset);
      if (got >= 0) {
        return {static_cast<std::size_t>(got)};
      }
      if (errno != EINTR) {
        return {0, system_reason()};
      }
    }
  }

  // O_APPEND puts every write at the end, whatever the offset.
  Done append(std::string_view bytes) override {
    Done done = write_line(bytes);
    if (done.ok()) {
      done = sync_file(fd_, faults_, path_);
    }
    if (done.ok()) {
      appended_ = true;
      end_ += static_cast<off_t>(bytes.size());
      return done;
    }
    // What part of the bytes went in goes again: the history is this run's
    // alone, so its end is where the run left it.
    if (ftruncate(fd_, end_) == 0) {
      static_cast<void>(fsync(fd_));
    }
    return done;
  }

 private:
  // A failure the test's faults plant comes after half of the bytes went
  // in, as a disk that fills up mid-write fails.
  Done write_line(std::string_view bytes) {
    if (const std::optional<int> code =
            injected(faults_, SystemCall::kAppend, path_)) {
      static_cast<void>(write_to_fd(fd_, bytes.substr(0, bytes.size() / 2)));
      return {std::string(std::strerror(*code))};
    }
    if (const std::optional<int> code = write_to_fd(fd_, bytes)) {
      return {std::string(std::strerror(*code))};
    }
    return {};
  }

  int fd_;
  off_t held_;
  off_t end_ = held_;  // where the file ends, as this run left it
  std::string path_;
  bool created_;
  Faults* faults_;
  bool appended_ = false;
};

// Nothing when the history open as `fd` may be this run's, or why not; then
// `info` describes it as it is locked.
std::optional<std::string> take_history(int fd, const OpenedInputs& inputs,
                                        struct stat& info) {
  if (std::optional<std::string> failure = check_file_to_write(fd, inputs)) {
    return failure;
  }
  if (std::optional<std::string> failure = lock_for_this_run(fd)) {
    return failure;
  }
  // Measured once locked: until then another run may still be appending.
  if (fstat(fd, &info) != 0 ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    return system_reason();
  }
  return std::nullopt;
}

// Opens the history at `path` (links followed) for reading and appending,
// made when it does not exist; `created` says whether this open made it.
int open_history_fd(const std::string& path, bool& created) {
  // O_NONBLOCK: a FIFO under the name must not stall the open; it is
  // refused.
  constexpr int kFlags = O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  created = true;
  const int fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
  if (fd >= 0 || errno != EEXIST) {
    return fd;
  }
  created = false;
  return ::open(path.c_str(), kFlags);
}

}  // namespace

std::int64_t PosixClock::now() const {
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t PosixClock::monotonic_milliseconds() const {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::int64_t MktimeLocalTime::midnight(const dates::CalendarDate& date) const {
  std::tm fields{};
  fields.tm_year = date.year - 1900;
  fields.tm_mon = date.month - 1;
  fields.tm_mday = date.day;
  fields.tm_isdst = -1;  // let the zone's rules decide
  return static_cast<std::int64_t>(std::mktime(&fields));
}

std::optional<std::int64_t> MktimeLocalTime::utc_offset_at(
    std::int64_t instant) const {
  const std::time_t t = static_cast<std::time_t>(instant);
  std::tm fields;
  if (localtime_r(&t, &fields) == nullptr) {
    return std::nullopt;
  }
  return dates::seconds_from_civil(
             std::int64_t{fields.tm_year} + 1900, fields.tm_mon + 1,
             fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec) -
         instant;
}

namespace {

// The path of the zone file TZ names (see read_time_zone_file), if any.
std::optional<std::string> time_zone_path() {
  const char* tz = std::getenv("TZ");
  if (tz == nullptr) {
    return std::string("/etc/localtime");
  }
  std::string path = tz[0] == ':' ? tz + 1 : tz;
  if (path.empty()) {
    return std::nullopt;
  }
  if (path[0] != '/') {
    const char* dir = std::getenv("TZDIR");
    path = std::string(
               dir != nullptr && dir[0] != '\0' ? dir : "/usr/share/zoneinfo") +
           "/" + path;
  }
  return path;
}

// The whole of a regular file of at most kMostZoneFileBytes.
std::optional<std::vector<unsigned char>> read_small_file(
    const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return std::nullopt;
  }
  PosixInputFile file(fd);
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size > kMostZoneFileBytes) {
    return std::nullopt;
  }
  // One byte more than the file had, so that a file that grew is refused.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(info.st_size) + 1);
  const Count read = read_fully(file, bytes.data(), bytes.size());
  if (read.count != bytes.size() - 1 || !read.error.empty()) {
    return std::nullopt;
  }
  bytes.pop_back();
  return bytes;
}

}  // namespace

std::optional<dates::ZoneRules> read_time_zone_file() {
  const std::optional<std::string> path = time_zone_path();
  if (!path) {
    return std::nullopt;
  }
  const std::optional<std::vector<unsigned char>> bytes =
      read_small_file(*path);
  if (!bytes) {
    return std::nullopt;
  }
  return dates::read_zone_file(bytes->data(), bytes->size());
}

PosixLocalTime::PosixLocalTime() {
  tzset();
  if (kReadZoneFile) {
    zone_ = read_time_zone_file();
  }
}

std::int64_t PosixLocalTime::midnight(const dates::CalendarDate& date) const {
  if (zone_) {
    if (const std::optional<std::int64_t> time = zone_->midnight(date)) {
      return *time;
    }
  }
  return plain_.midnight(date);
}

std::optional<std::int64_t> PosixLocalTime::utc_offset_at(
    std::int64_t instant) const {
  if (zone_) {
    if (const std::optional<std::int64_t> offset =
            zone_->utc_offset_at(instant)) {
      return offset;
    }
  }
  return plain_.utc_offset_at(instant);
}

std::string PosixNames::find(std::string_view path) const {
  return find_path(path, encoding_);
}

bool PosixNames::finds_as(std::string_view entry, std::string_view part) const {
  return matches_part(entry, part, encoding_);
}

bool PosixNames::is_file(const std::string& host_path) const {
  struct stat info;
  return stat(host_path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool PosixNames::is_folder(const std::string& host_path) const {
  struct stat info;
  return stat(host_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string PosixNames::current_folder() const {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      return {};
    }
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

bool PosixPlatform::standard_error_is_journal() const {
  const std::optional<std::string> stream = environment("JOURNAL_STREAM");
  struct stat status {};
  return stream && fstat(STDERR_FILENO, &status) == 0 &&
         journal_stream_names(*stream,
                              static_cast<std::uint64_t>(status.st_dev),
                              static_cast<std::uint64_t>(status.st_ino));
}

std::optional<std::string> PosixNames::environment(
    const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr || *value == '\0') {
    return std::nullopt;
  }
  return std::string(value);
}

Entered PosixPlatform::change_directory(const std::string& name) {
  const HostPath placed = host_path(name, Needs::kFolderItself, names_);
  if (chdir(placed.path.c_str()) != 0) {
    return {system_reason(), placed};
  }
  return {};
}

Opened<InputFile> PosixPlatform::open_input_file(const std::string& path) {
  return open_host_input(host_path(path, Needs::kFile, names_));
}

Opened<InputFile> PosixPlatform::open_board_input(const std::string& path) {
  return open_host_input(host_path(path, Needs::kFile, board_names_));
}

Opened<InputFile> PosixPlatform::open_host_input(const HostPath& host) {
  // O_NONBLOCK keeps a FIFO from stalling the open; only regular files pass.
  const int fd =
      ::open(host.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return {nullptr, system_reason(), host};
  }
  struct stat info;
  std::string failure;
  // Two branches alike: each says why its own call failed.
  // NOLINTNEXTLINE(bugprone-branch-clone)
  if (fstat(fd, &info) != 0) {
    failure = system_reason();
  } else if (!S_ISREG(info.st_mode)) {
    failure = S_ISDIR(info.st_mode) ? std::strerror(EISDIR)
                                    : messages::kNotARegularFile;
  } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    failure = system_reason();
  }
  if (!failure.empty()) {
    ::close(fd);
    return {nullptr, failure, host};
  }
  inputs_.add(file_id(info));
  return {std::make_unique<PosixInputFile>(fd, faults_, host.path), {}};
}

Opened<InputFile> PosixPlatform::open_standard_input() {
  const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) {
    return {nullptr, system_reason()};
  }
  struct stat info;
  if (fstat(fd, &info) == 0) {
    inputs_.add(file_id(info));
  }
  return {std::make_unique<PosixInputFile>(fd), {}};
}

Opened<ReportFile> PosixPlatform::open_report_file(const std::string& name,
                                                   const ReportOpening&) {
  return open_placed<ReportFile>(name, names_,
                                 [this, &name](const std::string& host) {
                                   return open_report_at(host, name);
                                 });
}

Opened<ReportFile> PosixPlatform::open_report_at(const std::string& host,
                                                 const std::string& name) {
  if (host.empty()) {
    return {nullptr, std::strerror(ENOENT)};  // as open("") says
  }
  struct stat old;
  const bool exists = stat(host.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) {
    return {nullptr, system_reason()};
  }
  std::string reason;
  const std::optional<std::string> target = follow_links(host, reason);
  if (!target) {
    return {nullptr, reason};
  }
  const std::optional<WrittenPlace> place =
      exists ? WrittenPlace{file_id(old)} : place_of_new(*target);
  if (!place) {
    return {nullptr, system_reason()};
  }
  if (std::optional<std::string> earlier = written_.named_before(*place)) {
    return {nullptr, {}, {}, *earlier};
  }
  Opened<ReportFile> opened = open_report_in(*target, exists ? &old : nullptr);
  if (opened.file) {
    written_.add(name, *place);
  }
  return opened;
}

Opened<ReportFile> PosixPlatform::open_report_in(const std::string& target,
                                                 const struct stat* old) {
  if (old != nullptr && !S_ISREG(old->st_mode)) {
    return open_in_place(target, faults_);  // a folder fails here, as it should
  }
  if (old != nullptr && inputs_.contains(file_id(*old))) {
    return {nullptr, messages::kReportIsAnInput};
  }
  // Replacing is writing: a report this process could not write stays, as
  // it would have stayed before the report was replaced whole.
  if (old != nullptr &&
      faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    if (errno == EACCES) {
      return {nullptr, messages::report_not_writable(system_reason())};
    }
    return {nullptr, system_reason()};
  }
  return open_replacing(target, old, faults_);
}

Opened<HistoryFile> PosixPlatform::open_history_file(const std::string& name) {
  return open_placed<HistoryFile>(name, names_,
                                  [this, &name](const std::string& host) {
                                    return open_history_at(host, name);
                                  });
}

Opened<HistoryFile> PosixPlatform::open_history_at(const std::string& host,
                                                   const std::string& name) {
  std::string reason;
  const std::optional<std::string> target =
      host.empty() ? std::optional<std::string>(host)
                   : follow_links(host, reason);
  if (!target) {
    return {nullptr, reason};
  }
  struct stat old;
  const std::optional<WrittenPlace> place = stat(target->c_str(), &old) == 0
                                                ? WrittenPlace{file_id(old)}
                                                : place_of_new(*target);
  if (place) {
    if (std::optional<std::string> earlier = written_.named_before(*place)) {
      return {nullptr, {}, {}, *earlier};
    }
  }
  bool created = false;
  const int fd = open_history_fd(*target, created);
  if (fd < 0) {
    return {nullptr, system_reason()};
  }
  struct stat info;
  if (std::optional<std::string> failure = take_history(fd, inputs_, info)) {
    if (created) {
      unlink(target->c_str());
    }
    ::close(fd);
    return {nullptr, *failure};
  }
  written_.add(name, WrittenPlace{file_id(info)});
  return {std::make_unique<PosixHistoryFile>(fd, info.st_size, *target, created,
                                             faults_),
          {}};
}

void PosixPlatform::sync_folders(const std::vector<std::string>& folders) {
  std::vector<std::string> synced;
  for (const std::string& folder : folders) {
    if (!folder.empty() &&
        std::find(synced.begin(), synced.end(), folder) == synced.end()) {
      sync_folder(folder, faults_);
      synced.push_back(folder);
    }
  }
}

Opened<ReportFile> PosixPlatform::open_standard_output(
    OutputText, const std::string& name) {
  WrittenPlace place{std::nullopt};
  place.standard_output = true;
  struct stat info;
  if (!standard_output_was_closed && fstat(STDOUT_FILENO, &info) == 0) {
    if (inputs_.contains(file_id(info))) {
      return {nullptr, messages::kReportIsAnInput};
    }
    if (S_ISREG(info.st_mode)) {
      place.file = file_id(info);
    }
  }
  if (std::optional<std::string> earlier = written_.named_before(place)) {
    return {nullptr, {}, {}, *earlier};
  }
  written_.add(name, place);
  if (standard_output_was_closed) {
    // Every write fails as a write to a closed descriptor does.
    return {std::make_unique<InPlaceReportFile>(-1), {}};
  }
  // A copy of the descriptor, so that closing the report leaves standard
  // output open; never cut, since it may be a file opened for appending.
  const int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  return {std::make_unique<InPlaceReportFile>(fd < 0 ? STDOUT_FILENO : fd,
                                              faults_, "-"),
          {}};
}

PosixConsole::PosixConsole(StandardStream stream)
    : PosixConsole(stream == StandardStream::kError ? STDERR_FILENO
                   : standard_output_was_closed     ? -1
                                                    : STDOUT_FILENO) {}

PosixConsole::PosixConsole(int fd)
    : BufferedConsole(isatty(fd) == 1), fd_(fd) {}

PosixConsole::~PosixConsole() {
  flush();
}

Done PosixConsole::deliver(std::string_view text) {
  if (const std::optional<int> code = write_to_fd(fd_, text)) {
    return {std::string(std::strerror(*code))};
  }
  return {};
}

void prepare_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // The lower numbers are open by now, so the lowest free one is `fd`.
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      standard_output_was_closed |= fd == STDOUT_FILENO;
      if (::open("/dev/null", O_RDWR) < 0) {
        break;
      }
    }
  }
  // signal() fails only for a signal number that does not exist.
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
  static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
}

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace platform
