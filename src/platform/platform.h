// The program's view of the operating system: files, console and time. The
// real implementation is in posix_platform.cc; tests use in-memory fakes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// An input opened read-only, in binary mode.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to `size` bytes; returns how many were read. 0 means end of file
  // or a read error: the program treats both alike.
  virtual std::size_t read(unsigned char* buffer, std::size_t size) = 0;
  // The file's length in bytes now, or -1 when it cannot be told.
  virtual std::int64_t length() = 0;
};

// The report, opened for writing. Bytes are written as given: the caller
// writes its own CR LF line ends.
class ReportFile {
 public:
  virtual ~ReportFile() = default;
  virtual void write(std::string_view bytes) = 0;
  // Flushes and closes; true only when every write and the close succeeded.
  virtual bool close() = 0;
};

class Console {
 public:
  virtual ~Console() = default;
  virtual void write(std::string_view text) = 0;
  // Hands buffered text on to the device.
  virtual void flush() = 0;
  // True when the text goes to a terminal that a person watches.
  virtual bool is_terminal() const = 0;
};

// What time it is, in seconds from 1970-01-01 00:00:00 UTC.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t now() const = 0;
};

// The zone's rule: seconds from 1970-01-01 00:00:00 UTC at 00:00:00 local
// time on the given day, normalised as mktime() normalises out-of-range
// fields (month 13 is January of the next year, day 0 the last day of the
// month before). `month` counts from 1.
using LocalMidnight = std::function<std::int64_t(int year, int month, int day)>;

// Milliseconds from any fixed start, for measuring intervals.
using MonotonicMilliseconds = std::function<std::int64_t()>;

class Platform {
 public:
  virtual ~Platform() = default;
  // Opens an existing regular file for reading. `path` is a DOS-style path
  // relative to the current directory: backslashes separate its parts, and
  // each part is found whatever its letter case when the exact name is not
  // there. Returns null on failure.
  virtual std::unique_ptr<InputFile> open_input_file(
      const std::string& path) = 0;
  // Creates the report, or empties it if it exists. Refuses (returns null) a
  // name that is one of the inputs this platform has opened, so that a report
  // can never overwrite the BBS's own files.
  virtual std::unique_ptr<ReportFile> open_report_file(
      const std::string& name) = 0;
  virtual const Clock& clock() const = 0;
  virtual LocalMidnight local_midnight() const = 0;
  virtual MonotonicMilliseconds monotonic_milliseconds() const = 0;
};

// Reads until `size` bytes are in or the file yields no more; returns the
// count read.
std::size_t read_fully(InputFile& file, unsigned char* buffer,
                       std::size_t size);

}  // namespace platform
