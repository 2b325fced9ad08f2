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
  explicit PosixInputFile(int fd) : fd_(fd) {}
  ~PosixInputFile() override { ::close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  std::size_t read(unsigned char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) {
        return static_cast<std::size_t>(got);
      }
      if (errno != EINTR) {
        error_ = system_reason();
        return 0;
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

  std::string error() const override { return error_; }

  bool seek(std::int64_t offset) override {
    return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == offset;
  }

 private:
  int fd_;
  std::string error_;
};

// Nothing, or why not.
std::optional<std::string> write_to_fd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) {
        continue;
      }
      return system_reason();
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return std::nullopt;
}

// A report written as the bytes come: standard output, a FIFO, a device.
class InPlaceReportFile : public ReportFileBase {
 public:
  explicit InPlaceReportFile(int fd) : fd_(fd) {}
  ~InPlaceReportFile() override {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  InPlaceReportFile(const InPlaceReportFile&) = delete;
  InPlaceReportFile& operator=(const InPlaceReportFile&) = delete;

 private:
  std::optional<std::string> write_all(std::string_view bytes) override {
    return write_to_fd(fd_, bytes);
  }

  std::optional<std::string> finish(bool) override {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
      return system_reason();
    }
    return std::nullopt;
  }

  int fd_;
};

// The signals that stop a run from outside: Ctrl-C, kill's default, a closed
// terminal.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The new reports' paths while this run holds their files (a run writes its
// report and those of --output), for the signal handler; null slots are
// free. Read and cleared in the handler, so they must be lock-free. A report
// beyond the slots is not removed by a stop: the next run takes it over.
constexpr std::size_t kNewReportSlots = 32;
std::array<std::atomic<const char*>, kNewReportSlots> new_reports_to_remove{};
static_assert(std::atomic<const char*>::is_always_lock_free);

void hold_for_removal(const char* path) {
  for (std::atomic<const char*>& slot : new_reports_to_remove) {
    const char* free_slot = nullptr;
    if (slot.compare_exchange_strong(free_slot, path)) {
      return;
    }
  }
}

void let_go_of(const char* path) {
  for (std::atomic<const char*>& slot : new_reports_to_remove) {
    const char* held = path;
    slot.compare_exchange_strong(held, nullptr);
  }
}

// Removes the new reports and ends the process as the signal would have:
// async-signal-safe calls only. The signal is blocked while the handler runs,
// so the one raised here arrives, with the default action, as it returns.
void remove_new_report_and_stop(int signal_number) {
  for (std::atomic<const char*>& slot : new_reports_to_remove) {
    if (const char* path = slot.exchange(nullptr)) {
      unlink(path);
    }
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
    action.sa_handler = remove_new_report_and_stop;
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

// Hands a folder's entries (a rename in it) on to the disk. A folder that
// cannot be synced (some file systems refuse) is left to the system: the new
// report is in place by then either way.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    ::close(fd);
  }
}

// The report on a disk, written to its new file (see ReplacingReportFile).
// The new file's lock is this run's hold on the report, from before the scan
// until after the rename.
class PosixReplacingReportFile : public ReplacingReportFile {
 public:
  // `fd` is the new file at `new_path`, locked; `target` the report's path
  // with every link followed.
  PosixReplacingReportFile(int fd, std::string new_path, std::string target)
      : fd_(fd), new_path_(std::move(new_path)), target_(std::move(target)) {
    hold_for_removal(new_path_.c_str());
  }
  ~PosixReplacingReportFile() override { abandon_unless_finished(); }
  PosixReplacingReportFile(const PosixReplacingReportFile&) = delete;
  PosixReplacingReportFile& operator=(const PosixReplacingReportFile&) = delete;

 private:
  std::optional<std::string> write_all(std::string_view bytes) override {
    return write_to_fd(fd_, bytes);
  }

  std::optional<std::string> flush_new() override {
    if (fsync(fd_) != 0) {
      return system_reason();
    }
    return std::nullopt;
  }

  std::optional<std::string> put_in_place() override {
    {
      const StopSignalsHeld held;
      if (rename(new_path_.c_str(), target_.c_str()) != 0) {
        return system_reason();
      }
      let_go_of(new_path_.c_str());
    }
    sync_folder(folder_of(target_));
    return std::nullopt;
  }

  void remove_new() override {
    const StopSignalsHeld held;
    unlink(new_path_.c_str());
    let_go_of(new_path_.c_str());
  }

  // Nothing is left to fail: the bytes were synced before the rename.
  void release() override { ::close(fd_); }

  int fd_;
  std::string new_path_;
  std::string target_;
};

FileId file_id(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino)};
}

// Takes the whole file for this run; other runs that try the same are
// refused until it closes.
std::optional<std::string> lock_for_this_run(int fd) {
  struct flock whole_file {};
  whole_file.l_type = F_WRLCK;
  whole_file.l_whence = SEEK_SET;
  if (fcntl(fd, F_SETLK, &whole_file) == 0) {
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

// Opens and locks the new file at `path`: created, or left by a run that
// was killed. Another run may rename or remove the file between our open and
// our lock, in which case the name is opened again.
std::optional<int> open_and_lock(const std::string& path, std::string& reason) {
  constexpr int kMostOpens = 10;
  for (int opens = 0; opens < kMostOpens; ++opens) {
    // O_NONBLOCK: something other than a file put under this name (a FIFO)
    // must not stall the open; it is refused below.
    const int fd = ::open(
        path.c_str(),
        O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
        0600);
    if (fd < 0) {
      reason = system_reason();
      return std::nullopt;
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
                                  const struct stat* old,
                                  const OpenedInputs& inputs) {
  const std::string new_path = new_report_path(target, "/");
  // Held from before the file is this run's until the handler knows it.
  const StopSignalsHeld held;
  catch_stop_signals();
  std::string reason;
  const std::optional<int> fd = open_and_lock(new_path, reason);
  if (!fd) {
    return {nullptr, reason};
  }
  std::optional<std::string> failure = check_file_to_write(*fd, inputs);
  if (!failure && ftruncate(*fd, 0) != 0) {  // what a killed run left
    failure = system_reason();
    unlink(new_path.c_str());  // this run's, locked
  }
  if (failure) {
    ::close(*fd);
    return {nullptr, *failure};
  }
  keep_owner_and_mode(*fd, old);
  return {std::make_unique<PosixReplacingReportFile>(*fd, new_path, target),
          {}};
}

// A report that is not a file on a disk, opened as it is.
Opened<ReportFile> open_in_place(const std::string& host) {
  const int fd = ::open(host.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return {nullptr, system_reason()};
  }
  return {std::make_unique<InPlaceReportFile>(fd), {}};
}

// The history, open for reading and appending, and locked for this run.
class PosixHistoryFile : public HistoryFile {
 public:
  // `held` is the file's length when it was opened.
  PosixHistoryFile(int fd, off_t held) : fd_(fd), held_(held) {}
  ~PosixHistoryFile() override { ::close(fd_); }
  PosixHistoryFile(const PosixHistoryFile&) = delete;
  PosixHistoryFile& operator=(const PosixHistoryFile&) = delete;

  // At our own offset, which no append moves.
  std::size_t read(unsigned char* buffer, std::size_t size) override {
    const std::size_t left = static_cast<std::size_t>(held_ - offset_);
    for (;;) {
      const ssize_t got = pread(fd_, buffer, std::min(size, left), offset_);
      if (got >= 0) {
        offset_ += static_cast<off_t>(got);
        return static_cast<std::size_t>(got);
      }
      if (errno != EINTR) {
        error_ = system_reason();
        return 0;
      }
    }
  }

  // O_APPEND puts every write at the end, whatever the offset.
  bool append(std::string_view bytes) override {
    std::optional<std::string> failure = write_to_fd(fd_, bytes);
    if (!failure && fsync(fd_) != 0) {
      failure = system_reason();
    }
    if (failure) {
      error_ = *failure;
      // What part of the bytes went in goes again: the history is this
      // run's alone, so its end is where the run found it.
      if (ftruncate(fd_, held_) == 0) {
        static_cast<void>(fsync(fd_));
      }
    }
    return !failure;
  }

  std::string error() const override { return error_; }

 private:
  int fd_;
  off_t held_;
  off_t offset_ = 0;
  std::string error_;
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
  if (read_fully(file, bytes.data(), bytes.size()) != bytes.size() - 1 ||
      !file.error().empty()) {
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
  return {std::make_unique<PosixInputFile>(fd), {}};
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

Opened<ReportFile> PosixPlatform::open_report_file(const std::string& name) {
  return open_placed<ReportFile>(name, names_, [this](const std::string& host) {
    return open_report_at(host);
  });
}

Opened<ReportFile> PosixPlatform::open_report_at(const std::string& host) {
  struct stat old;
  const bool exists = stat(host.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) {
    return {nullptr, system_reason()};
  }
  if (exists && !S_ISREG(old.st_mode)) {
    return open_in_place(host);  // a folder fails here, as it should
  }
  if (exists && inputs_.contains(file_id(old))) {
    return {nullptr, messages::kReportIsAnInput};
  }
  // Replacing is writing: a report this process could not write stays, as
  // it would have stayed before the report was replaced whole.
  if (exists && faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) != 0) {
    return {nullptr, system_reason()};
  }
  std::string reason;
  const std::optional<std::string> target = follow_links(host, reason);
  if (!target) {
    return {nullptr, reason};
  }
  return open_replacing(*target, exists ? &old : nullptr, inputs_);
}

Opened<HistoryFile> PosixPlatform::open_history_file(const std::string& name) {
  return open_placed<HistoryFile>(
      name, names_,
      [this](const std::string& host) { return open_history_at(host); });
}

Opened<HistoryFile> PosixPlatform::open_history_at(const std::string& host) {
  // O_NONBLOCK: a FIFO under the name must not stall the open; it is refused.
  const int fd = ::open(
      host.c_str(),
      O_RDWR | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    return {nullptr, system_reason()};
  }
  struct stat info;
  if (std::optional<std::string> failure = take_history(fd, inputs_, info)) {
    ::close(fd);
    return {nullptr, *failure};
  }
  inputs_.add(file_id(info));
  return {std::make_unique<PosixHistoryFile>(fd, info.st_size), {}};
}

Opened<ReportFile> PosixPlatform::open_standard_output(OutputText) {
  if (standard_output_was_closed) {
    // Every write fails as a write to a closed descriptor does.
    return {std::make_unique<InPlaceReportFile>(-1), {}};
  }
  struct stat info;
  if (fstat(STDOUT_FILENO, &info) == 0 && inputs_.contains(file_id(info))) {
    return {nullptr, messages::kReportIsAnInput};
  }
  // A copy of the descriptor, so that closing the report leaves standard
  // output open; never cut, since it may be a file opened for appending.
  const int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  return {std::make_unique<InPlaceReportFile>(fd < 0 ? STDOUT_FILENO : fd), {}};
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

std::optional<std::string> PosixConsole::deliver(std::string_view text) {
  return write_to_fd(fd_, text);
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
