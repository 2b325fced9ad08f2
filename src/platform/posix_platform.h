// The platform over POSIX: file descriptors, stat, time() and mktime().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/buffered_console.h"
#include "platform/local_time_cache.h"
#include "platform/platform.h"

namespace platform {

// Local time by the C library's rules (TZ, or the system's zone), which are
// taken to stay the same for the clock's life.
class PosixClock : public Clock {
 public:
  PosixClock();
  std::int64_t now() const override;
  std::int64_t local_midnight(int year, int month, int day) const override;
  std::int64_t monotonic_milliseconds() const override;

 private:
  mutable LocalMidnightCache midnights_;
};

// mktime() of local midnight, and the local clock's offset from UTC at an
// instant by localtime_r(): the plain conversions behind PosixClock.
std::int64_t mktime_midnight(int year, int month, int day);
std::optional<std::int64_t> localtime_offset(std::int64_t instant);

class PosixPlatform : public Platform {
 public:
  std::unique_ptr<InputFile> open_input_file(const std::string& path) override;
  std::unique_ptr<ReportFile> open_report_file(
      const std::string& name) override;
  const Clock& clock() const override { return clock_; }

  struct FileId {
    std::uint64_t device;
    std::uint64_t inode;
  };

 private:
  PosixClock clock_;
  std::vector<FileId> inputs_opened_;
};

// Standard output, buffered; `flush` writes what is held.
class PosixConsole : public BufferedConsole {
 public:
  PosixConsole();
  ~PosixConsole() override;
  bool is_terminal() const override { return is_terminal_; }

 private:
  void deliver(std::string_view text) override;

  bool is_terminal_;
};

// Makes the process safe to run with odd standard streams: file descriptors
// 0 to 2 that are closed are opened on /dev/null (so that no file the program
// opens can take their place and receive console text), and a closed pipe on
// standard output no longer kills the process before the report is written.
void prepare_standard_streams();

// The arguments after the program's name, as the bytes they were given in.
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace platform
