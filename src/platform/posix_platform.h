// The platform over POSIX: file descriptors, stat, the clocks, and local time
// by the zone's file and by mktime() and localtime_r().
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dates/local_time.h"
#include "dates/zone_file.h"
#include "platform/buffered_console.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/faults.h"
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
  // POSIX has no drives.
  bool has_drive(char) const override { return false; }
  std::string current_folder() const override;
  std::optional<std::string> environment(
      const std::string& name) const override;

 private:
  NameEncoding encoding_;
};

// The rules of the zone file the C library reads its rules from, when this
// program's reader takes it: /etc/localtime with TZ unset (as the GNU C
// library), else TZ as ":PATH" or "PATH", absolute or below $TZDIR
// (/usr/share/zoneinfo by default). glibc tries such a file before it reads
// TZ as a rule string. Nothing when TZ is empty, a rule string, or names no
// file the reader takes; the C library is then asked for every date.
std::optional<dates::ZoneRules> read_time_zone_file();

// Local time as the program takes it on POSIX: the zone's rules as they are
// when it is made (tzset(), and the zone's file read by read_time_zone_file
// when the reader takes it). The C library's mktime() and localtime_r() answer
// what the file's rules leave to them (a midnight that falls twice or
// never), and everything when there is no file.
//
// mktime() is slow: each call searches the zone's rules anew, through
// several local-time conversions, and after the file's last transition
// (2037 in most zones) it parses the file's rule text again on each call.
// The reader reads the file once. What it spares shows in the benchmark
// case zone_file (the worst list, every date distinct, in a zone with
// daylight saving); built with VAVUVEVE_PLAIN_ZONE_FILE, the reader is
// never asked.
class PosixLocalTime : public dates::LocalTime {
 public:
  PosixLocalTime();
  std::int64_t midnight(const dates::CalendarDate& date) const override;
  std::optional<std::int64_t> utc_offset_at(
      std::int64_t instant) const override;

 private:
  MktimeLocalTime plain_;
  std::optional<dates::ZoneRules> zone_;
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
  Opened<HistoryFile> open_history_file(const std::string& name) override;
  Opened<ReportFile> open_standard_output(OutputText text,
                                          const std::string& name) override;
  void sync_folders(const std::vector<std::string>& folders) override;
  std::optional<std::string> unreadable_time_zone() const override {
    return std::nullopt;
  }
  std::optional<std::string> environment(
      const std::string& name) const override {
    return names_.environment(name);
  }
  bool standard_error_is_journal() const override;
  std::string current_folder() const override {
    return names_.current_folder();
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
  Done deliver(std::string_view text) override;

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
