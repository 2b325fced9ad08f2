#include "platform/posix_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/civil_date.h"
#include "platform/path_lookup.h"
#include "platform/report_file_base.h"

namespace platform {
namespace {

// The system's words for the error in errno.
std::string system_reason() {
  return std::strerror(errno);
}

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

class PosixReportFile : public ReportFileBase {
 public:
  PosixReportFile(int fd, bool regular) : fd_(fd), regular_(regular) {}
  // A report that was never closed keeps what it held.
  ~PosixReportFile() override {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  PosixReportFile(const PosixReportFile&) = delete;
  PosixReportFile& operator=(const PosixReportFile&) = delete;

 private:
  std::optional<std::string> write_all(std::string_view bytes) override {
    return write_to_fd(fd_, bytes);
  }

  std::optional<std::string> end_and_close(std::uint64_t length) override {
    std::optional<std::string> failure;
    if (regular_ && ftruncate(fd_, static_cast<off_t>(length)) != 0) {
      failure = system_reason();
    }
    if (::close(fd_) != 0 && !failure) {
      failure = system_reason();
    }
    fd_ = -1;
    return failure;
  }

  int fd_;
  bool regular_;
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
    return std::string(kReportInUse);
  }
  return system_reason();
}

// Nothing when `fd` is a report this run may write, or why not.
std::optional<std::string> check_report(int fd, const OpenedInputs& inputs,
                                        bool& regular) {
  struct stat info;
  if (fstat(fd, &info) != 0) {
    return system_reason();
  }
  if (inputs.contains(file_id(info))) {
    return std::string(kReportIsAnInput);
  }
  regular = S_ISREG(info.st_mode);
  return regular ? lock_for_this_run(fd) : std::nullopt;
}

}  // namespace

std::int64_t PosixClock::now() const {
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t mktime_midnight(int year, int month, int day) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_isdst = -1;  // let the zone's rules decide
  return static_cast<std::int64_t>(std::mktime(&fields));
}

std::int64_t monotonic_milliseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::optional<std::int64_t> localtime_offset(std::int64_t instant) {
  const std::time_t t = static_cast<std::time_t>(instant);
  std::tm fields;
  if (localtime_r(&t, &fields) == nullptr) {
    return std::nullopt;
  }
  return seconds_from_civil(std::int64_t{fields.tm_year} + 1900,
                            fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                            fields.tm_min, fields.tm_sec) -
         instant;
}

bool time_zone_is_a_file() {
  const char* tz = std::getenv("TZ");
  if (tz == nullptr) {
    return false;
  }
  std::string path = tz[0] == ':' ? tz + 1 : tz;
  if (path.empty()) {
    return false;
  }
  if (path[0] != '/') {
    const char* dir = std::getenv("TZDIR");
    path = std::string(
               dir != nullptr && dir[0] != '\0' ? dir : "/usr/share/zoneinfo") +
           "/" + path;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  char magic[4] = {};
  const bool is_tzif = ::read(fd, magic, sizeof magic) == 4 &&
                       std::string_view(magic, 4) == "TZif";
  ::close(fd);
  return is_tzif;
}

void settle_time_zone() {
  if (std::getenv("TZ") == nullptr) {
    setenv("TZ", ":/etc/localtime", 1);
  }
  tzset();
}

PosixPlatform::PosixPlatform() {
  settle_time_zone();
  if (time_zone_is_a_file()) {
    midnights_ =
        std::make_shared<LocalMidnightCache>(mktime_midnight, localtime_offset);
  }
}

LocalMidnight PosixPlatform::local_midnight() const {
  if (!midnights_) {
    return mktime_midnight;
  }
  return [cache = midnights_](int year, int month, int day) {
    return cache->midnight(year, month, day);
  };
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

Opened<InputFile> PosixPlatform::open_input_file(const std::string& path) {
  return open_host_input(host_path(path, Needs::kFile, names_));
}

Opened<InputFile> PosixPlatform::open_board_input(const std::string& path) {
  return open_host_input(host_path(path, Needs::kFile, board_names_));
}

Opened<InputFile> PosixPlatform::open_host_input(const std::string& host) {
  // O_NONBLOCK keeps a FIFO from stalling the open; only regular files pass.
  const int fd =
      ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return {nullptr, system_reason()};
  }
  struct stat info;
  std::string failure;
  if (fstat(fd, &info) != 0) {
    failure = system_reason();
  } else if (!S_ISREG(info.st_mode)) {
    failure =
        S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
  } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    failure = system_reason();
  }
  if (!failure.empty()) {
    ::close(fd);
    return {nullptr, failure};
  }
  inputs_.add(file_id(info));
  return {std::make_unique<PosixInputFile>(fd), {}};
}

Opened<ReportFile> PosixPlatform::open_report_file(const std::string& name) {
  // Opened without O_TRUNC: the old report stays whole until the new one is
  // written, and an input is never emptied.
  const std::string host = host_path(name, Needs::kFolder, names_);
  const int fd =
      ::open(host.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    return {nullptr, system_reason()};
  }
  bool regular = false;
  if (std::optional<std::string> failure = check_report(fd, inputs_, regular)) {
    ::close(fd);
    return {nullptr, *failure};
  }
  return {std::make_unique<PosixReportFile>(fd, regular), {}};
}

Opened<ReportFile> PosixPlatform::open_standard_output(bool) {
  if (standard_output_was_closed) {
    // Every write fails as a write to a closed descriptor does.
    return {std::make_unique<PosixReportFile>(-1, false), {}};
  }
  struct stat info;
  if (fstat(STDOUT_FILENO, &info) == 0 && inputs_.contains(file_id(info))) {
    return {nullptr, kReportIsAnInput};
  }
  // A copy of the descriptor, so that closing the report leaves standard
  // output open; never cut, since it may be a file opened for appending.
  const int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  return {std::make_unique<PosixReportFile>(fd < 0 ? STDOUT_FILENO : fd, false),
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
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace platform
