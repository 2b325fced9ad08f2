// The platform over POSIX: file descriptors, stat, the clocks, and local time
// by mktime() and localtime_r().
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dates/local_time.h"
#include "platform/buffered_console.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/faults.h"
#include "platform/local_time_cache.h"
#include "platform/opened_inputs.h"
#include "platform/path_lookup.h"
#include "platform/platform.h"
#include "platform/written_files.h"

namespace platform {

// time(), and CLOCK_MONOTONIC in milliseconds.
class PosixClock : public Clock {
 public:
  std::int64_t now() const override;
  std::int64_t monotonic_milliseconds() const override;
};

// Local time by the C library's rules (TZ, or the system's zone), asked anew
// for every date: mktime() of 00:00:00 local time, and the offset of
// localtime_r()'s fields.
class MktimeLocalTime : public dates::LocalTime {
 public:
  std::int64_t midnight(const dates::CalendarDate& date) const override;
  std::optional<std::int64_t> utc_offset_at(
      std::int64_t instant) const override;
};

// Names on the host's file system as the DOS name rules see them, their
// bytes read in `encoding` (see find_path).
class PosixNames : public HostNames {
 public:
  explicit PosixNames(NameEncoding encoding) : encoding_(encoding) {}
  std::string find(std::string_view path) const override;
  bool finds_as(std::string_view entry, std::string_view part) const override;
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

// With TZ unset, sets it to ":/etc/localtime", the zone the C library uses
// then anyway: unset, glibc checks that file again on every mktime() call;
// named, it reads it once, and the zone is a file that the local-midnight
// cache serves. The benchmark case settled_zone shows the gain, with TZ
// unset; built with VAVUVEVE_PLAIN_SETTLED_ZONE, PosixLocalTime leaves TZ as
// it finds it.
void settle_time_zone();

// Local time as the program takes it on POSIX: the zone settled (see
// settle_time_zone) when it is made, so that local times follow the rules
// in force then, and midnights from the local-midnight cache when the zone
// is a file, else from mktime() itself.
class PosixLocalTime : public dates::LocalTime {
 public:
  PosixLocalTime();
  // The cache refers to plain_.
  PosixLocalTime(const PosixLocalTime&) = delete;
  PosixLocalTime& operator=(const PosixLocalTime&) = delete;
  std::int64_t midnight(const dates::CalendarDate& date) const override;
  std::optional<std::int64_t> utc_offset_at(
      std::int64_t instant) const override {
    return plain_.utc_offset_at(instant);
  }

 private:
  MktimeLocalTime plain_;
  // Present only when the zone is a file. It learns as it answers, and what
  // it answers never changes: hence mutable.
  mutable std::optional<LocalMidnightCache> midnights_;
};

class PosixPlatform : public Platform {
 public:
  // `faults`, for tests, makes chosen calls of the system fail; it must
  // outlive the platform and every file it opens.
  explicit PosixPlatform(Faults* faults = nullptr) : faults_(faults) {}
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;
  Entered change_directory(const std::string& name) override;
  Opened<InputFile> open_input_file(const std::string& path) override;
  Opened<InputFile> open_board_input(const std::string& path) override;
  Opened<InputFile> open_standard_input() override;
  Opened<ReportFile> open_report_file(const std::string& name,
                                      const ReportOpening& how) override;
  // Locked for the run as a report's new file is (an fcntl lock on the
  // whole file).
  Opened<HistoryFile> open_history_file(const std::string& name) override;
  // A terminal shows the bytes as its own settings say.
  Opened<ReportFile> open_standard_output(OutputText text,
                                          const std::string& name) override;
  // The C library reads TZ itself (a zone file, else a rule); nothing is set
  // aside here.
  std::optional<std::string> unreadable_time_zone() const override {
    return std::nullopt;
  }
  std::optional<std::string> environment(
      const std::string& name) const override {
    return names_.environment(name);
  }

 private:
  // Opens the input at a host path.
  Opened<InputFile> open_host_input(const HostPath& host);
  // The report `name` at a host path already placed, unless the run
  // already writes the file there.
  Opened<ReportFile> open_report_at(const std::string& host,
                                    const std::string& name);
  // The report at `target` (links followed): replaced whole when it is a
  // regular file, `old` describing it, or none yet (null); else written in
  // place.
  Opened<ReportFile> open_report_in(const std::string& target,
                                    const struct stat* old);
  // The history `name` at a host path already placed.
  Opened<HistoryFile> open_history_at(const std::string& host,
                                      const std::string& name);

  PosixNames names_{NameEncoding::kHost};
  PosixNames board_names_{NameEncoding::kCp437};
  OpenedInputs inputs_;
  WrittenFiles written_;
  Faults* faults_;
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
