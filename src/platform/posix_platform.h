// The platform over POSIX: file descriptors, stat, time() and mktime().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

class PosixClock : public Clock {
 public:
  std::int64_t now() const override;
  std::int64_t local_midnight(int year, int month, int day) const override;
  std::int64_t monotonic_milliseconds() const override;
};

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
class PosixConsole : public Console {
 public:
  PosixConsole();
  ~PosixConsole() override;
  void write(std::string_view text) override;
  void flush() override;
  bool is_terminal() const override { return is_terminal_; }

 private:
  std::string buffer_;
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
