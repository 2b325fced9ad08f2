// The platform over the Windows API and its C runtime: file handles opened
// with explicit sharing, the console, time() and mktime() with a fallback for
// the dates the runtime refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dates/local_time.h"
#include "platform/buffered_console.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/faults.h"
#include "platform/opened_inputs.h"
#include "platform/platform.h"
#include "platform/written_files.h"

namespace platform {

// _time64(), and GetTickCount64(): milliseconds since the system started.
class WindowsClock : public Clock {
 public:
  std::int64_t now() const override;
  std::int64_t monotonic_milliseconds() const override;
};

// Names on Windows as the DOS name rules see them: the file system itself
// matches names without regard to case.
class WindowsNames : public HostNames {
 public:
  std::string find(std::string_view path) const override;
  // Folding ASCII letters only, as the name rules do everywhere: the board's
  // CP437 names reach them already in UTF-8.
  bool finds_as(std::string_view entry, std::string_view part) const override;
  bool is_file(const std::string& host_path) const override;
  bool is_folder(const std::string& host_path) const override;
  bool has_drive(char letter) const override;
  std::string current_folder() const override;
  std::optional<std::string> environment(
      const std::string& name) const override;
};

// 00:00:00 local time on a date by the C runtime's rules: its TZ variable
// when set, else the system's zone. The runtime's mktime() refuses every time
// before 1970-01-01 00:00:00 UTC (and after the year 3000). For such a date
// the answer is the date's midnight in UTC shifted by the offset from UTC
// that the runtime gives for the same month and day a multiple of 400 years
// away, inside its range: the Gregorian calendar repeats every 400 years,
// weekdays included, so its daylight-saving rule falls on the same days.
// Should that fail too, the standard offset alone (_timezone) is used.
std::int64_t windows_local_midnight(int year, int month, int day);

// Local time by the C runtime's rules (see windows_local_midnight), as the
// platform loaded them.
class WindowsLocalTime : public dates::LocalTime {
 public:
  std::int64_t midnight(const dates::CalendarDate& date) const override {
    return windows_local_midnight(date.year, date.month, date.day);
  }
  // By _localtime64_s().
  std::optional<std::int64_t> utc_offset_at(
      std::int64_t instant) const override;
};

// Whether the C runtime reads `tz` as the zone it names: the form
// tzn[+|-]hh[:mm[:ss]][dzn], with tzn and dzn three ASCII letters each
// ("EST5EDT", "IST-5:30"), or a bare "UTC" or "GMT". Anything else (a zone
// name such as Europe/Berlin, a longer name such as NZST-12, a rule with its
// daylight-saving days, a bare "EST") the runtime reads as UTC, without a
// word.
bool runtime_reads_time_zone(std::string_view tz);

class WindowsPlatform : public Platform {
 public:
  // Loads the runtime's zone rules (_tzset) once, for the platform's life.
  // A TZ the runtime cannot read is first taken out of the process's
  // environment, so that the system's zone counts instead. `faults`, for
  // tests, makes chosen calls of the system fail; it must outlive the
  // platform and every file it opens.
  explicit WindowsPlatform(Faults* faults = nullptr);
  Entered change_directory(const std::string& name) override;
  Opened<InputFile> open_input_file(const std::string& path) override;
  Opened<InputFile> open_board_input(const std::string& path) override;
  Opened<InputFile> open_standard_input() override;
  Opened<ReportFile> open_report_file(const std::string& name,
                                      const ReportOpening& how) override;
  Opened<HistoryFile> open_history_file(const std::string& name) override;
  Opened<ReportFile> open_standard_output(OutputText text,
                                          const std::string& name) override;
  std::optional<std::string> environment(
      const std::string& name) const override {
    return names_.environment(name);
  }
  std::optional<std::string> unreadable_time_zone() const override {
    return unreadable_time_zone_;
  }
  bool standard_error_is_journal() const override { return false; }
  std::string current_folder() const override {
    return names_.current_folder();
  }

 private:
  // Opens the input at a host path, in UTF-8 (or the ANSI code page).
  Opened<InputFile> open_host_input(const HostPath& host);
  // The report `name` at a host path already placed, unless the run already
  // writes the file there.
  Opened<ReportFile> open_report_at(const std::wstring& path,
                                    const std::string& name,
                                    const ReportOpening& how);
  // The history `name` at a host path already placed.
  Opened<HistoryFile> open_history_at(const std::wstring& path,
                                      const std::string& name);

  WindowsNames names_;
  OpenedInputs inputs_;
  WrittenFiles written_;
  Faults* faults_;
  std::optional<std::string> unreadable_time_zone_;
};

// Standard output or standard error, buffered. Written through the C runtime
// in text mode, so each "\n" reaches a file or a pipe as CR LF; a real
// console is written with WriteConsoleW, so that names show as typed whatever
// its code page.
class WindowsConsole : public BufferedConsole {
 public:
  explicit WindowsConsole(StandardStream stream);
  ~WindowsConsole() override;

 private:
  Done deliver(std::string_view text) override;

  StandardStream stream_;
};

// The wide form of a name the program holds: UTF-8 when it is valid UTF-8
// (the command line arrives so), else bytes in the ANSI code page, as a
// program that uses the narrow API (a DOS emulator, say) would have named
// the file.
std::wstring to_wide(std::string_view name);

// Puts standard output and standard error in text mode.
void prepare_standard_streams();

// The arguments after the program's name, taken from the wide command line
// and held as UTF-8, so that any name typed reaches the file system intact.
// `argc` and `argv` are not used: they hold the names in the ANSI code page,
// where a character it lacks becomes '?'.
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace platform
