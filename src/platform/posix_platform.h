// The platform over POSIX: file descriptors, stat, time() and mktime().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/buffered_console.h"
#include "platform/dos_path.h"
#include "platform/local_time_cache.h"
#include "platform/opened_inputs.h"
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

// Names on the host's file system as the DOS name rules see them.
class PosixNames : public HostNames {
 public:
  std::string find(std::string_view path) const override;
  bool is_file(const std::string& host_path) const override;
  bool is_folder(const std::string& host_path) const override;
  std::string current_folder() const override;
  std::optional<std::string> environment(
      const std::string& name) const override;
};

class PosixPlatform : public Platform {
 public:
  Opened<InputFile> open_input_file(const std::string& path) override;
  Opened<ReportFile> open_report_file(const std::string& name) override;
  const Clock& clock() const override { return clock_; }

 private:
  PosixClock clock_;
  PosixNames names_;
  OpenedInputs inputs_;
};

// Standard output or standard error, buffered; `flush` writes what is held.
class PosixConsole : public BufferedConsole {
 public:
  explicit PosixConsole(StandardStream stream);
  ~PosixConsole() override;
  bool is_terminal() const override { return is_terminal_; }

 private:
  void deliver(std::string_view text) override;

  int fd_;
  bool is_terminal_;
};

// Makes the process safe to run with odd standard streams: file descriptors
// 0 to 2 that are closed are opened on /dev/null (so that no file the program
// opens can take their place and receive console text); a closed pipe on
// standard output, and a file-size limit (SIGXFSZ), no longer kill the
// process: the write fails instead, and the run reports it.
void prepare_standard_streams();

// The arguments after the program's name, as the bytes they were given in.
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace platform
