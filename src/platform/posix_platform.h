// The platform over POSIX: file descriptors, stat, time() and mktime().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/buffered_console.h"
#include "platform/dos_path.h"
#include "platform/local_time_cache.h"
#include "platform/opened_inputs.h"
#include "platform/path_lookup.h"
#include "platform/platform.h"

namespace platform {

class PosixClock : public Clock {
 public:
  std::int64_t now() const override;
};

// mktime() of 00:00:00 local time on a date, by the C library's rules (TZ,
// or the system's zone).
std::int64_t mktime_midnight(int year, int month, int day);

// The local clock's offset from UTC at an instant by localtime_r(), for the
// local-midnight cache.
std::optional<std::int64_t> localtime_offset(std::int64_t instant);

// Names on the host's file system as the DOS name rules see them, their
// bytes read in `encoding` (see find_path).
class PosixNames : public HostNames {
 public:
  explicit PosixNames(NameEncoding encoding) : encoding_(encoding) {}
  std::string find(std::string_view path) const override;
  bool is_file(const std::string& host_path) const override;
  bool is_folder(const std::string& host_path) const override;
  std::string current_folder() const override;
  std::optional<std::string> environment(
      const std::string& name) const override;

 private:
  NameEncoding encoding_;
};

// Whether TZ names a zone file (TZif) that the C library reads its rules
// from: ":PATH" or "PATH", absolute or below $TZDIR (/usr/share/zoneinfo by
// default). glibc tries such a file before it reads TZ as a rule string.
bool time_zone_is_a_file();

// CLOCK_MONOTONIC in milliseconds.
std::int64_t monotonic_milliseconds();

// With TZ unset, sets it to ":/etc/localtime", the zone the C library uses
// then anyway: unset, glibc checks that file again on every mktime() call;
// named, it reads it once.
void settle_time_zone();

class PosixPlatform : public Platform {
 public:
  // Settles the time zone (see settle_time_zone), so that local times follow
  // the rules in force when the platform was made.
  PosixPlatform();
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;
  Entered change_directory(const std::string& name) override;
  Opened<InputFile> open_input_file(const std::string& path) override;
  Opened<InputFile> open_board_input(const std::string& path) override;
  Opened<ReportFile> open_report_file(const std::string& name) override;

 private:
  // The report at a host path already placed: replaced whole when it is a
  // regular file (or none yet), else written in place.
  Opened<ReportFile> open_report_at(const std::string& host);

 public:
  // A terminal shows the bytes as its own settings say.
  Opened<ReportFile> open_standard_output(OutputText) override;
  std::int64_t utc_offset_at(std::int64_t instant) const override {
    return localtime_offset(instant).value_or(0);
  }
  const Clock& clock() const override { return clock_; }
  // mktime()'s midnights: from the cache when the zone is a file (see
  // local_time_cache.h for how it is checked and what it gains), else from
  // mktime() itself.
  LocalMidnight local_midnight() const override;
  // The C library reads TZ itself (a zone file, else a rule); nothing is set
  // aside here.
  std::optional<std::string> unreadable_time_zone() const override {
    return std::nullopt;
  }
  MonotonicMilliseconds monotonic_milliseconds() const override {
    return platform::monotonic_milliseconds;
  }
  std::optional<std::string> environment(
      const std::string& name) const override {
    return names_.environment(name);
  }

 private:
  // Opens the input at a host path.
  Opened<InputFile> open_host_input(const HostPath& host);

  PosixClock clock_;
  PosixNames names_{NameEncoding::kHost};
  PosixNames board_names_{NameEncoding::kCp437};
  // Present only when the zone is a file; shared with the functions handed
  // out, so each answers from one cache.
  std::shared_ptr<LocalMidnightCache> midnights_;
  OpenedInputs inputs_;
};

// Standard output or standard error, buffered; `flush` writes what is held.
class PosixConsole : public BufferedConsole {
 public:
  explicit PosixConsole(StandardStream stream);
  ~PosixConsole() override;

 private:
  explicit PosixConsole(int fd);
  std::optional<std::string> deliver(std::string_view text) override;

  int fd_;
};

// Makes the process safe to run with odd standard streams: file descriptors
// 0 to 2 that are closed are opened on /dev/null (so that no file the program
// opens can take their place and receive console text), and a standard
// output found closed stays one to the program: every write to it, console
// or report, fails as a write to a closed descriptor does; a closed pipe on
// standard output, and a file-size limit (SIGXFSZ), no longer kill the
// process: the write fails instead, and the run reports it.
void prepare_standard_streams();

// The arguments after the program's name, as the bytes they were given in.
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace platform
