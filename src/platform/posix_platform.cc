#include "platform/posix_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "platform/civil_date.h"
#include "platform/path_lookup.h"

namespace platform {
namespace {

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

 private:
  int fd_;
};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

class PosixReportFile : public ReportFile {
 public:
  explicit PosixReportFile(int fd) : fd_(fd) {}
  ~PosixReportFile() override {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  PosixReportFile(const PosixReportFile&) = delete;
  PosixReportFile& operator=(const PosixReportFile&) = delete;

  void write(std::string_view bytes) override {
    if (fd_ >= 0 && !write_all(fd_, bytes)) {
      failed_ = true;
    }
  }

  bool close() override {
    if (fd_ < 0) {
      return false;
    }
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed && !failed_;
  }

 private:
  int fd_;
  bool failed_ = false;
};

PosixPlatform::FileId file_id(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino)};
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
  const std::int64_t local_seconds =
      days_from_civil(std::int64_t{fields.tm_year} + 1900, fields.tm_mon + 1,
                      fields.tm_mday) *
          86400 +
      fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
  return local_seconds - instant;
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

std::unique_ptr<InputFile> PosixPlatform::open_input_file(
    const std::string& path) {
  // O_NONBLOCK keeps a FIFO from stalling the open; only regular files pass.
  const std::string host_path = find_path(path);
  const int fd =
      ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return nullptr;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  inputs_opened_.push_back(file_id(info));
  return std::make_unique<PosixInputFile>(fd);
}

std::unique_ptr<ReportFile> PosixPlatform::open_report_file(
    const std::string& name) {
  // Opened without O_TRUNC: the file is emptied only once it is known not to
  // be one of the inputs.
  const int fd =
      ::open(name.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    return nullptr;
  }
  struct stat info;
  bool usable = fstat(fd, &info) == 0;
  if (usable) {
    const FileId id = file_id(info);
    for (const FileId& input : inputs_opened_) {
      if (input.device == id.device && input.inode == id.inode) {
        usable = false;
      }
    }
  }
  if (usable && S_ISREG(info.st_mode)) {
    usable = ftruncate(fd, 0) == 0;
  }
  if (!usable) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixReportFile>(fd);
}

PosixConsole::PosixConsole() : is_terminal_(isatty(STDOUT_FILENO) == 1) {}

PosixConsole::~PosixConsole() {
  flush();
}

void PosixConsole::deliver(std::string_view text) {
  write_all(STDOUT_FILENO, text);
}

void prepare_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // The lower numbers are open by now, so the lowest free one is `fd`.
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF &&
        ::open("/dev/null", O_RDWR) < 0) {
      break;
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace platform
