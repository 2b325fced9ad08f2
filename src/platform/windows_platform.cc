#include "platform/windows_platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "charset/cp437.h"
#include "platform/civil_date.h"
#include "platform/report_file_base.h"

namespace platform {
namespace {

// _write takes an unsigned count; text goes to it in pieces of this size.
constexpr std::size_t kLargestStdoutWrite = 64 * 1024;
// WriteConsoleW is given at most this many UTF-16 units (32 KiB) at a time:
// consoles before Windows 8 held a call's text in a shared 64 KiB heap and
// failed a write that did not fit.
constexpr std::size_t kLargestConsoleWrite = 16 * 1024;
// ReadFile and WriteFile take a 32-bit count; a gigabyte at a time is plenty.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;
// The runtime's mktime() refuses times before the epoch and years after
// 3000. From 1971 on, a local midnight is after the epoch even far east of
// UTC, so stand-in dates are taken from 1971 to 2370.
constexpr std::int64_t kEpochYear = 1970;
constexpr std::int64_t kLastRuntimeYear = 3000;
constexpr std::int64_t kFirstStandInYear = 1971;
constexpr std::int64_t kCalendarCycleYears = 400;

std::optional<std::wstring> widen(std::string_view text, UINT code_page,
                                  DWORD flags) {
  if (text.size() > INT_MAX) {
    return std::nullopt;
  }
  const int size = static_cast<int>(text.size());
  const int wide_size =
      MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
  if (wide_size <= 0) {
    return std::nullopt;
  }
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(code_page, flags, text.data(), size, wide.data(),
                      wide_size);
  return wide;
}

std::string to_utf8(const wchar_t* wide) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) {
    return {};
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr,
                      nullptr);
  text.pop_back();  // the terminating NUL
  return text;
}

// The identity of a file on a disk, or nothing for a device, a pipe, a
// folder or a handle the system will not describe.
std::optional<FileId> disk_file_id(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK ||
      GetFileInformationByHandle(file, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return FileId{info.dwVolumeSerialNumber,
                std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

// The system's words for an error code, on one line.
std::string system_reason(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = size > 0 ? to_utf8(text) : std::string();
  LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason.empty() ? "error " + std::to_string(code) : reason;
}

std::string last_reason() {
  return system_reason(GetLastError());
}

DWORD transfer_size(std::size_t size) {
  return static_cast<DWORD>(std::min(size, kLargestTransfer));
}

class WindowsInputFile : public InputFile {
 public:
  explicit WindowsInputFile(HANDLE file) : file_(file) {}
  ~WindowsInputFile() override { CloseHandle(file_); }
  WindowsInputFile(const WindowsInputFile&) = delete;
  WindowsInputFile& operator=(const WindowsInputFile&) = delete;

  std::size_t read(unsigned char* buffer, std::size_t size) override {
    DWORD got = 0;
    if (ReadFile(file_, buffer, transfer_size(size), &got, nullptr) == 0) {
      error_ = last_reason();
      return 0;
    }
    return got;
  }

  std::int64_t length() override {
    LARGE_INTEGER size;
    if (GetFileSizeEx(file_, &size) == 0) {
      return -1;
    }
    return size.QuadPart;
  }

  std::string error() const override { return error_; }

 private:
  HANDLE file_;
  std::string error_;
};

// Nothing, or why not.
std::optional<std::string> write_to_handle(HANDLE file,
                                           std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD done = 0;
    if (WriteFile(file, bytes.data(), transfer_size(bytes.size()), &done,
                  nullptr) == 0) {
      return last_reason();
    }
    if (done == 0) {
      return system_reason(ERROR_WRITE_FAULT);
    }
    bytes.remove_prefix(done);
  }
  return std::nullopt;
}

class WindowsReportFile : public ReportFileBase {
 public:
  WindowsReportFile(HANDLE file, bool on_disk)
      : file_(file), on_disk_(on_disk) {}
  // A report that was never closed keeps what it held.
  ~WindowsReportFile() override {
    if (file_ != INVALID_HANDLE_VALUE) {
      CloseHandle(file_);
    }
  }
  WindowsReportFile(const WindowsReportFile&) = delete;
  WindowsReportFile& operator=(const WindowsReportFile&) = delete;

 private:
  std::optional<std::string> write_all(std::string_view bytes) override {
    return write_to_handle(file_, bytes);
  }

  // The handle stands where the writing ended.
  std::optional<std::string> end_and_close(std::uint64_t) override {
    std::optional<std::string> failure;
    if (on_disk_ && SetEndOfFile(file_) == 0) {
      failure = last_reason();
    }
    if (CloseHandle(file_) == 0 && !failure) {
      failure = last_reason();
    }
    file_ = INVALID_HANDLE_VALUE;
    return failure;
  }

  HANDLE file_;
  bool on_disk_;
};

// Local midnight as the runtime's mktime() gives it, or nothing when it
// refuses the date.
std::optional<std::int64_t> runtime_local_midnight(const CivilDate& date) {
  if (date.year < kEpochYear || date.year > kLastRuntimeYear) {
    return std::nullopt;
  }
  std::tm fields{};
  fields.tm_year = static_cast<int>(date.year - 1900);
  fields.tm_mon = date.month - 1;
  fields.tm_mday = date.day;
  fields.tm_isdst = -1;  // let the zone's rules decide
  const __time64_t time = _mktime64(&fields);
  if (time == -1) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(time);
}

std::int64_t floor_mod(std::int64_t value, std::int64_t divisor) {
  const std::int64_t rest = value % divisor;
  return rest < 0 ? rest + divisor : rest;
}

HANDLE console_output(StandardStream stream) {
  const HANDLE out = GetStdHandle(
      stream == StandardStream::kError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == INVALID_HANDLE_VALUE || out == nullptr ||
      GetConsoleMode(out, &mode) == 0) {
    return nullptr;
  }
  return out;
}

// Nothing, or why not.
std::optional<std::string> write_to_console(HANDLE console,
                                            std::string_view text) {
  std::wstring wide;
  for (wchar_t c : to_wide(text)) {
    if (c == L'\n') {
      wide += L'\r';  // as the runtime writes text
    }
    wide += c;
  }
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    DWORD done = 0;
    const DWORD size =
        static_cast<DWORD>(std::min(rest.size(), kLargestConsoleWrite));
    if (WriteConsoleW(console, rest.data(), size, &done, nullptr) == 0) {
      return last_reason();
    }
    if (done == 0) {
      return system_reason(ERROR_WRITE_FAULT);
    }
    rest.remove_prefix(done);
  }
  return std::nullopt;
}

// Through the runtime's text mode, which turns each "\n" into CR LF.
// Nothing, or why not.
std::optional<std::string> write_to_stream(std::FILE* stream,
                                           std::string_view text) {
  while (!text.empty()) {
    const unsigned size = static_cast<unsigned>(
        std::min<std::size_t>(text.size(), kLargestStdoutWrite));
    const int done = _write(_fileno(stream), text.data(), size);
    if (done < 0) {
      return std::string(std::strerror(errno));
    }
    if (done == 0) {
      return system_reason(ERROR_WRITE_FAULT);
    }
    text.remove_prefix(static_cast<std::size_t>(done));
  }
  return std::nullopt;
}

}  // namespace

std::wstring to_wide(std::string_view name) {
  if (std::optional<std::wstring> wide =
          widen(name, CP_UTF8, MB_ERR_INVALID_CHARS)) {
    return *wide;
  }
  return widen(name, CP_ACP, 0).value_or(std::wstring());
}

WindowsPlatform::WindowsPlatform() {
  _tzset();
}

std::int64_t WindowsClock::now() const {
  return static_cast<std::int64_t>(_time64(nullptr));
}

std::int64_t windows_local_midnight(int year, int month, int day) {
  const std::int64_t days = days_from_fields(year, month, day);
  const CivilDate date = civil_from_days(days);
  if (const std::optional<std::int64_t> time = runtime_local_midnight(date)) {
    return *time;
  }
  const CivilDate stand_in{
      kFirstStandInYear +
          floor_mod(date.year - kFirstStandInYear, kCalendarCycleYears),
      date.month, date.day};
  const std::int64_t utc_midnight = days * kSecondsPerDay;
  if (const std::optional<std::int64_t> time =
          runtime_local_midnight(stand_in)) {
    const std::int64_t offset =
        *time - days_from_civil(stand_in.year, stand_in.month, stand_in.day) *
                    kSecondsPerDay;
    return utc_midnight + offset;
  }
  return utc_midnight + _timezone;
}

std::int64_t tick_count_milliseconds() {
  return static_cast<std::int64_t>(GetTickCount64());
}

std::string WindowsNames::find(std::string_view path) const {
  return std::string(path);
}

bool WindowsNames::is_file(const std::string& host_path) const {
  const DWORD attributes = GetFileAttributesW(to_wide(host_path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool WindowsNames::is_folder(const std::string& host_path) const {
  const DWORD attributes = GetFileAttributesW(to_wide(host_path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string WindowsNames::current_folder() const {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) {
    return {};
  }
  std::wstring folder(size, L'\0');
  if (GetCurrentDirectoryW(size, folder.data()) == 0) {
    return {};
  }
  return to_utf8(folder.c_str());
}

std::optional<std::string> WindowsNames::environment(
    const std::string& name) const {
  const wchar_t* value = _wgetenv(to_wide(name).c_str());
  if (value == nullptr || *value == L'\0') {
    return std::nullopt;
  }
  return to_utf8(value);
}

Opened<InputFile> WindowsPlatform::open_input_file(const std::string& path) {
  return open_host_input(host_path(path, Needs::kFile, names_));
}

// Decoded before the name rules join it to a drive's root, which is in UTF-8
// as the variable or the current folder gives it: the whole path is UTF-8.
Opened<InputFile> WindowsPlatform::open_board_input(const std::string& path) {
  return open_host_input(
      host_path(charset::cp437_to_utf8(path), Needs::kFile, names_));
}

Opened<InputFile> WindowsPlatform::open_host_input(const std::string& host) {
  const HANDLE file =
      CreateFileW(to_wide(host).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return {nullptr, last_reason()};
  }
  const std::optional<FileId> id = disk_file_id(file);
  if (!id) {
    CloseHandle(file);
    return {nullptr, "not a file on a disk"};
  }
  inputs_.add(*id);
  return {std::make_unique<WindowsInputFile>(file), {}};
}

Opened<ReportFile> WindowsPlatform::open_report_file(const std::string& name) {
  // OPEN_ALWAYS, not CREATE_ALWAYS: the old report stays whole until the new
  // one is written. The inputs were opened sharing writes, so this open
  // succeeds on them and the check below can refuse them; another run's
  // report shares no writes, so that open fails here.
  const std::string host = host_path(name, Needs::kFolder, names_);
  const HANDLE file =
      CreateFileW(to_wide(host).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    return {nullptr, code == ERROR_SHARING_VIOLATION ? kReportInUse
                                                     : system_reason(code)};
  }
  const bool on_disk = GetFileType(file) == FILE_TYPE_DISK;
  if (on_disk) {
    const std::optional<FileId> id = disk_file_id(file);
    if (!id || inputs_.contains(*id)) {
      CloseHandle(file);
      return {nullptr, id ? kReportIsAnInput : "not a file on a disk"};
    }
  }
  return {std::make_unique<WindowsReportFile>(file, on_disk), {}};
}

namespace {

// Standard output on a console, as a report: the text, UTF-8, shown as its
// characters.
class ConsoleReportFile : public ReportFileBase {
 public:
  explicit ConsoleReportFile(HANDLE console) : console_(console) {}

 private:
  std::optional<std::string> write_all(std::string_view bytes) override {
    return write_to_console(console_, bytes);
  }
  std::optional<std::string> end_and_close(std::uint64_t) override {
    return std::nullopt;
  }

  HANDLE console_;
};

}  // namespace

Opened<ReportFile> WindowsPlatform::open_standard_output(
    bool colour_sequences) {
  if (const HANDLE console = console_output(StandardStream::kOutput)) {
    DWORD mode = 0;
    if (colour_sequences && GetConsoleMode(console, &mode) != 0) {
      SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
    return {std::make_unique<ConsoleReportFile>(console), {}};
  }
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (const std::optional<FileId> id = disk_file_id(out);
      id && inputs_.contains(*id)) {
    return {nullptr, kReportIsAnInput};
  }
  // A copy of the handle, so that closing the report leaves standard output
  // open.
  const HANDLE process = GetCurrentProcess();
  HANDLE copy = INVALID_HANDLE_VALUE;
  DuplicateHandle(process, out, process, &copy, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  return {std::make_unique<WindowsReportFile>(copy, false), {}};
}

std::int64_t WindowsPlatform::utc_offset_at(std::int64_t instant) const {
  const __time64_t time = instant;
  std::tm fields{};
  if (_localtime64_s(&fields, &time) != 0) {
    return 0;
  }
  return seconds_from_civil(std::int64_t{fields.tm_year} + 1900,
                            fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                            fields.tm_min, fields.tm_sec) -
         instant;
}

WindowsConsole::WindowsConsole(StandardStream stream)
    : BufferedConsole(console_output(stream) != nullptr), stream_(stream) {}

WindowsConsole::~WindowsConsole() {
  flush();
}

std::optional<std::string> WindowsConsole::deliver(std::string_view text) {
  // Texts come whole (see BufferedConsole), so no UTF-8 sequence is split.
  if (const HANDLE console =
          is_terminal() ? console_output(stream_) : nullptr) {
    return write_to_console(console, text);
  }
  return write_to_stream(stream_ == StandardStream::kError ? stderr : stdout,
                         text);
}

void prepare_standard_streams() {
  _setmode(_fileno(stdout), _O_TEXT);
  _setmode(_fileno(stderr), _O_TEXT);
}

std::vector<std::string> command_line_arguments(int, char**) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; words != nullptr && i < count; ++i) {
    arguments.push_back(to_utf8(words[i]));
  }
  LocalFree(words);
  return arguments;
}

}  // namespace platform
