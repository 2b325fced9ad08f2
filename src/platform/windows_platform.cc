#include "platform/windows_platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "charset/cp437.h"
#include "charset/utf8.h"
#include "dates/civil_date.h"
#include "messages/reasons.h"
#include "platform/report_file_base.h"

namespace platform {
namespace {

using dates::civil_from_days;
using dates::CivilDate;
using dates::days_from_civil;
using dates::days_from_fields;
using dates::kSecondsPerDay;
using dates::seconds_from_civil;

// _write takes an unsigned count; text goes to it in pieces of this size.
constexpr std::size_t kLargestStdoutWrite = std::size_t{64} * 1024;
// WriteConsoleW is given at most this many UTF-16 units (32 KiB) at a time:
// consoles before Windows 8 held a call's text in a shared 64 KiB heap and
// failed a write that did not fit.
constexpr std::size_t kLargestConsoleWrite = std::size_t{16} * 1024;
// ReadFile and WriteFile take a 32-bit count; a gigabyte at a time is plenty.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;
constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The runtime's mktime() refuses times before the epoch and years after
// 3000. From 1971 on, a local midnight is after the epoch even far east of
// UTC, so stand-in dates are taken from 1971 to 2370.
constexpr std::int64_t kEpochYear = 1970;
constexpr std::int64_t kLastRuntimeYear = 3000;
constexpr std::int64_t kFirstStandInYear = 1971;
constexpr std::int64_t kCalendarCycleYears = 400;
// The runtime's zone names, standard and daylight-saving: "EST", "EDT".
constexpr std::size_t kZoneNameLength = 3;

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

// Whether standard output is one of `inputs`. A handle the program was given
// may not describe itself as fully as one it opened (Wine answers only
// FileIdInfo for it, with no volume): the file's number then decides.
bool standard_output_is_an_input(HANDLE out, const OpenedInputs& inputs) {
  if (GetFileType(out) != FILE_TYPE_DISK) {
    return false;
  }
  if (const std::optional<FileId> id = disk_file_id(out)) {
    return inputs.contains(*id);
  }
  FILE_ID_INFO info;
  if (GetFileInformationByHandleEx(out, FileIdInfo, &info, sizeof info) == 0) {
    return false;
  }
  std::uint64_t index = 0;
  std::memcpy(&index, info.FileId.Identifier, sizeof index);
  return info.VolumeSerialNumber == 0
             ? inputs.contains_index(index)
             : inputs.contains({info.VolumeSerialNumber, index});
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
  return reason.empty() ? messages::unnamed_system_error(code) : reason;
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

  bool seek(std::int64_t offset) override {
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return GetFileType(file_) == FILE_TYPE_DISK &&
           SetFilePointerEx(file_, to, nullptr, FILE_BEGIN) != 0;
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

// A report written as the bytes come: standard output, a device, a pipe.
class InPlaceReportFile : public ReportFileBase {
 public:
  explicit InPlaceReportFile(HANDLE file) : file_(file) {}
  ~InPlaceReportFile() override {
    if (file_ != INVALID_HANDLE_VALUE) {
      CloseHandle(file_);
    }
  }
  InPlaceReportFile(const InPlaceReportFile&) = delete;
  InPlaceReportFile& operator=(const InPlaceReportFile&) = delete;

 private:
  std::optional<std::string> write_all(std::string_view bytes) override {
    return write_to_handle(file_, bytes);
  }

  std::optional<std::string> finish(bool) override {
    const HANDLE file = std::exchange(file_, INVALID_HANDLE_VALUE);
    if (CloseHandle(file) == 0) {
      return last_reason();
    }
    return std::nullopt;
  }

  HANDLE file_;
};

// The console's stops (Ctrl-C, Ctrl-Break, its window closed) and the new
// report: the handler runs on a thread of its own, so the name it removes is
// kept under a lock, which the run also holds while it takes the new file and
// while it puts it in place.
SRWLOCK stop_lock = SRWLOCK_INIT;
// Under stop_lock: the new reports' paths while this run holds their files
// (its report and those of --output; null slots are free), and whether a
// stop has removed them. A report beyond the slots is not removed by a stop:
// the next run takes it over.
constexpr std::size_t kNewReportSlots = 32;
std::array<const wchar_t*, kNewReportSlots> new_reports_to_remove{};
bool stopped = false;

// Under stop_lock.
void hold_for_removal(const wchar_t* path) {
  for (const wchar_t*& slot : new_reports_to_remove) {
    if (slot == nullptr) {
      slot = path;
      return;
    }
  }
}

// Under stop_lock.
void let_go_of(const wchar_t* path) {
  for (const wchar_t*& slot : new_reports_to_remove) {
    if (slot == path) {
      slot = nullptr;
    }
  }
}

// Removes the new reports, then leaves the stop to the default handler,
// which ends the process.
BOOL WINAPI remove_new_report_on_stop(DWORD) {
  AcquireSRWLockExclusive(&stop_lock);
  for (const wchar_t*& slot : new_reports_to_remove) {
    if (slot != nullptr) {
      DeleteFileW(slot);  // gone once our handle closes
      slot = nullptr;
    }
  }
  stopped = true;
  ReleaseSRWLockExclusive(&stop_lock);
  return FALSE;
}

void catch_console_stops() {
  static bool caught = false;
  if (!caught) {
    caught = true;
    SetConsoleCtrlHandler(remove_new_report_on_stop, TRUE);
  }
}

// Holds stop_lock for its life.
class StopsHeld {
 public:
  StopsHeld() { AcquireSRWLockExclusive(&stop_lock); }
  ~StopsHeld() { ReleaseSRWLockExclusive(&stop_lock); }
  StopsHeld(const StopsHeld&) = delete;
  StopsHeld& operator=(const StopsHeld&) = delete;
};

// Whether a program holds the file open without letting it be deleted or
// renamed, as a board may hold the bulletin it shows.
bool held_against_replacing(const std::wstring& path) {
  const HANDLE file =
      CreateFileW(path.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_SHARING_VIOLATION;
  }
  CloseHandle(file);
  return false;
}

// Writes what `from` holds, from its start, to `to`; on failure, says why.
std::optional<std::string> copy_file_bytes(HANDLE from, HANDLE to) {
  if (SetFilePointerEx(from, LARGE_INTEGER{}, nullptr, FILE_BEGIN) == 0) {
    return last_reason();
  }
  std::string buffer(std::size_t{64} * 1024, '\0');
  for (;;) {
    DWORD got = 0;
    if (ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got,
                 nullptr) == 0) {
      return last_reason();
    }
    if (got == 0) {
      return std::nullopt;
    }
    if (std::optional<std::string> failure =
            write_to_handle(to, std::string_view(buffer.data(), got))) {
      return failure;
    }
  }
}

// How long a report held open is waited for, and how often it is tried
// meanwhile. Set for the process, as the console stop handler's file is.
std::chrono::milliseconds held_report_wait = kDefaultHeldReportWait;
constexpr DWORD kHeldReportRetryMilliseconds = 250;

// The old report, opened to be written over, once the program that holds it
// lets it be written. A sharing violation is tried again until the wait is
// over; then the reason says who holds it.
HANDLE open_held_report(const std::wstring& target, std::string& reason) {
  const ULONGLONG deadline =
      GetTickCount64() + static_cast<ULONGLONG>(held_report_wait.count());
  for (;;) {
    const HANDLE old =
        CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (old != INVALID_HANDLE_VALUE) {
      return old;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_SHARING_VIOLATION || GetTickCount64() >= deadline) {
      reason = code == ERROR_SHARING_VIOLATION
                   ? std::string(messages::kReportHeldOpen)
                   : system_reason(code);
      return INVALID_HANDLE_VALUE;
    }
    Sleep(kHeldReportRetryMilliseconds);
  }
}

// The board holds the old report open and lets it be written but not
// replaced: the new bytes go over the old ones, from the start, and the file
// ends where they end, as every report was written before reports were
// replaced whole. A board that lets it be neither replaced nor written is
// waited for (see open_held_report).
std::optional<std::string> write_over_held_report(const std::wstring& target,
                                                  HANDLE new_file) {
  std::string reason;
  const HANDLE old = open_held_report(target, reason);
  if (old == INVALID_HANDLE_VALUE) {
    return reason;
  }
  std::optional<std::string> failure = copy_file_bytes(new_file, old);
  if (!failure && (SetEndOfFile(old) == 0 || FlushFileBuffers(old) == 0)) {
    failure = last_reason();
  }
  if (CloseHandle(old) == 0 && !failure) {
    failure = last_reason();
  }
  return failure;
}

// The report on a disk, written to its new file (see ReplacingReportFile).
// The run holds the new file without sharing writes from before the scan;
// over an old report it also holds a lock on that (see lock_old_report),
// which keeps other runs off while ReplaceFileW, which must open the new
// file alone, puts it in place.
class WindowsReplacingReportFile : public ReplacingReportFile {
 public:
  // Made with the stops held (see StopsHeld). `old_lock` is the old report's
  // locked handle, or INVALID_HANDLE_VALUE; `old_exists` whether there is an
  // old report at `target` to replace.
  WindowsReplacingReportFile(HANDLE new_file, std::wstring new_path,
                             std::wstring target, bool old_exists,
                             HANDLE old_lock)
      : new_file_(new_file),
        new_path_(std::move(new_path)),
        target_(std::move(target)),
        old_exists_(old_exists),
        old_lock_(old_lock) {
    hold_for_removal(new_path_.c_str());
  }
  ~WindowsReplacingReportFile() override { abandon_unless_finished(); }
  WindowsReplacingReportFile(const WindowsReplacingReportFile&) = delete;
  WindowsReplacingReportFile& operator=(const WindowsReplacingReportFile&) =
      delete;

 private:
  std::optional<std::string> write_all(std::string_view bytes) override {
    return write_to_handle(new_file_, bytes);
  }

  std::optional<std::string> flush_new() override {
    if (FlushFileBuffers(new_file_) == 0) {
      return last_reason();
    }
    return std::nullopt;
  }

  std::optional<std::string> put_in_place() override {
    const StopsHeld held;
    if (stopped) {
      return system_reason(ERROR_OPERATION_ABORTED);
    }
    if (!old_exists_) {
      return move_into_place();
    }
    if (held_against_replacing(target_)) {
      std::optional<std::string> failure =
          write_over_held_report(target_, new_file_);
      if (!failure) {
        delete_new_file();
      }
      return failure;
    }
    CloseHandle(std::exchange(new_file_, INVALID_HANDLE_VALUE));
    // Attributes and security are the old report's; a volume that keeps no
    // such things does not stop the report.
    if (ReplaceFileW(
            target_.c_str(), new_path_.c_str(), nullptr,
            REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
            nullptr, nullptr) == 0) {
      return last_reason();
    }
    let_go_of(new_path_.c_str());
    return std::nullopt;
  }

  // A first report: renamed while the run still holds it, which its sharing
  // allows.
  std::optional<std::string> move_into_place() {
    if (MoveFileExW(new_path_.c_str(), target_.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
      return last_reason();
    }
    let_go_of(new_path_.c_str());
    return std::nullopt;
  }

  void remove_new() override {
    const StopsHeld held;
    delete_new_file();
  }

  // With the stops held. Unless a stop already has, removes the new file:
  // at once, or once the handle is closed.
  void delete_new_file() {
    if (!stopped) {
      DeleteFileW(new_path_.c_str());
    }
    let_go_of(new_path_.c_str());
  }

  void release() override {
    for (HANDLE* handle : {&new_file_, &old_lock_}) {
      if (*handle != INVALID_HANDLE_VALUE) {
        CloseHandle(std::exchange(*handle, INVALID_HANDLE_VALUE));
      }
    }
  }

  HANDLE new_file_;
  std::wstring new_path_;
  std::wstring target_;
  bool old_exists_;
  HANDLE old_lock_;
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

// A zone name without an offset, which the runtime reads as offset 0: right
// for UTC and GMT alone (EST so read would be five hours out).
bool names_universal_time(std::string_view tz) {
  return tz == "UTC" || tz == "GMT";
}

// Takes `count` ASCII letters from the front of `text`, or nothing.
bool take_letters(std::string_view& text, std::size_t count) {
  if (text.size() < count ||
      !std::all_of(text.begin(), text.begin() + count, is_ascii_letter)) {
    return false;
  }
  text.remove_prefix(count);
  return true;
}

// Takes one or two ASCII digits from the front of `text`; false when there
// are none.
bool take_digits(std::string_view& text) {
  std::size_t count = 0;
  while (count < 2 && count < text.size() && text[count] >= '0' &&
         text[count] <= '9') {
    ++count;
  }
  text.remove_prefix(count);
  return count > 0;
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

// How much of `text` one WriteConsoleW call takes: at most
// kLargestConsoleWrite units, and never half of a surrogate pair.
DWORD console_write_size(std::wstring_view text) {
  std::size_t size = std::min(text.size(), kLargestConsoleWrite);
  if (size < text.size() && size > 1 && text[size - 1] >= 0xD800 &&
      text[size - 1] <= 0xDBFF) {
    --size;
  }
  return static_cast<DWORD>(size);
}

// Writes all of `text`: nothing, or why not.
std::optional<std::string> write_wide_to_console(HANDLE console,
                                                 std::wstring_view text) {
  while (!text.empty()) {
    DWORD done = 0;
    if (WriteConsoleW(console, text.data(), console_write_size(text), &done,
                      nullptr) == 0) {
      return last_reason();
    }
    if (done == 0) {
      return system_reason(ERROR_WRITE_FAULT);
    }
    text.remove_prefix(done);
  }
  return std::nullopt;
}

// UTF-8 text with "\n" line ends: nothing, or why not.
std::optional<std::string> write_to_console(HANDLE console,
                                            std::string_view text) {
  std::wstring wide;
  for (wchar_t c : to_wide(text)) {
    if (c == L'\n') {
      wide += L'\r';  // as the runtime writes text
    }
    wide += c;
  }
  return write_wide_to_console(console, wide);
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

bool runtime_reads_time_zone(std::string_view tz) {
  if (names_universal_time(tz)) {
    return true;
  }
  if (!take_letters(tz, kZoneNameLength)) {
    return false;
  }
  if (!tz.empty() && (tz.front() == '+' || tz.front() == '-')) {
    tz.remove_prefix(1);
  }
  if (!take_digits(tz)) {
    return false;
  }
  // Minutes, then seconds.
  for (int field = 0; field < 2 && !tz.empty() && tz.front() == ':'; ++field) {
    tz.remove_prefix(1);
    if (!take_digits(tz)) {
      return false;
    }
  }
  return tz.empty() || (take_letters(tz, kZoneNameLength) && tz.empty());
}

WindowsPlatform::WindowsPlatform() {
  if (std::optional<std::string> tz = names_.environment("TZ")) {
    if (!runtime_reads_time_zone(*tz)) {
      _putenv_s("TZ", "");  // removes it: the runtime then asks the system
      unreadable_time_zone_ = std::move(tz);
    }
  }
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

std::int64_t WindowsClock::monotonic_milliseconds() const {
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

Entered WindowsPlatform::change_directory(const std::string& name) {
  const HostPath placed = host_path(name, Needs::kFolderItself, names_);
  if (SetCurrentDirectoryW(to_wide(placed.path).c_str()) == 0) {
    return {last_reason(), placed};
  }
  return {};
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

Opened<InputFile> WindowsPlatform::open_host_input(const HostPath& host) {
  const HANDLE file =
      CreateFileW(to_wide(host.path).c_str(), GENERIC_READ, kShareAll, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return {nullptr, last_reason(), host};
  }
  const std::optional<FileId> id = disk_file_id(file);
  if (!id) {
    CloseHandle(file);
    return {nullptr, messages::kNotAFileOnADisk, host};
  }
  inputs_.add(*id);
  return {std::make_unique<WindowsInputFile>(file), {}};
}

namespace {

// Where the lock on an old report lies: far beyond the end of any report,
// so that it never stands in the way of a program reading or writing one.
constexpr DWORD kLockOffsetHigh = 0x40000000;

// The old report, opened to be looked at and locked, and letting others do
// anything meanwhile. A board that holds it without sharing reads leaves it
// to be looked at only: `lockable` is then false.
HANDLE open_old_report(const std::wstring& path, bool& lockable) {
  lockable = true;
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE ||
      GetLastError() != ERROR_SHARING_VIOLATION) {
    return file;
  }
  lockable = false;
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Locks a byte of the old report that no report reaches, for this run: the
// lock outlives the moment the new file is closed for ReplaceFileW, so every
// run takes it before it opens the new file.
std::optional<std::string> lock_old_report(HANDLE old) {
  OVERLAPPED where{};
  where.OffsetHigh = kLockOffsetHigh;
  if (LockFileEx(old, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                 0, &where) != 0) {
    return std::nullopt;
  }
  const DWORD code = GetLastError();
  return code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING
             ? std::string(messages::kReportInUse)
             : system_reason(code);
}

// The path a handle's file has with every link followed, in its own letter
// case; `fallback` when the system cannot say.
std::wstring final_path(HANDLE file, const std::wstring& fallback) {
  const DWORD size = GetFinalPathNameByHandleW(file, nullptr, 0, 0);
  if (size == 0) {
    return fallback;
  }
  std::wstring path(size, L'\0');
  const DWORD written = GetFinalPathNameByHandleW(file, path.data(), size, 0);
  if (written == 0 || written >= size) {
    return fallback;
  }
  path.resize(written);
  return path;
}

// Nothing when the file open as `file` may be a report, or why not: it must
// be a file on a disk, not one of the inputs.
std::optional<std::string> check_report_file(HANDLE file,
                                             const OpenedInputs& inputs) {
  const std::optional<FileId> id = disk_file_id(file);
  if (!id) {
    return std::string(messages::kNotAFileOnADisk);
  }
  if (inputs.contains(*id)) {
    return std::string(messages::kReportIsAnInput);
  }
  return std::nullopt;
}

// Cuts off what a killed run left in the new file. A new, empty file is left
// alone: Wine fails even a cut to its present length on a full disk.
std::optional<std::string> empty_new_file(HANDLE file) {
  LARGE_INTEGER size;
  if (GetFileSizeEx(file, &size) == 0) {
    return last_reason();
  }
  if (size.QuadPart > 0 && SetEndOfFile(file) == 0) {
    return last_reason();
  }
  return std::nullopt;
}

// The report at `target`, written to its new file. `old_lock` is the old
// report's handle, locked, or INVALID_HANDLE_VALUE; it passes to the report,
// or is closed on failure.
Opened<ReportFile> open_replacing(const std::wstring& target, bool old_exists,
                                  HANDLE old_lock, const OpenedInputs& inputs) {
  const std::wstring new_path =
      to_wide(new_report_path(to_utf8(target.c_str()), "\\/"));
  // Held from before the file is this run's until the handler knows it.
  const StopsHeld held;
  catch_console_stops();
  // Shared for reading, and for deleting, which the handler, the rename and
  // the removal need while the file is open; another run's open, which asks
  // to write, is refused.
  const HANDLE file =
      CreateFileW(new_path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  std::optional<std::string> failure;
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    failure = code == ERROR_SHARING_VIOLATION
                  ? std::string(messages::kReportInUse)
                  : system_reason(code);
  } else if (!(failure = check_report_file(file, inputs))) {
    failure = empty_new_file(file);
    if (failure) {
      DeleteFileW(new_path.c_str());  // this run's, held
    }
  }
  if (failure) {
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
    }
    if (old_lock != INVALID_HANDLE_VALUE) {
      CloseHandle(old_lock);
    }
    return {nullptr, *failure};
  }
  return {std::make_unique<WindowsReplacingReportFile>(file, new_path, target,
                                                       old_exists, old_lock),
          {}};
}

// A report that is not a file on a disk (NUL, a pipe), opened as it is.
Opened<ReportFile> open_in_place(const std::wstring& path) {
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    const std::string reason = code == ERROR_SHARING_VIOLATION
                                   ? std::string(messages::kReportInUse)
                                   : system_reason(code);
    return {nullptr, reason};
  }
  return {std::make_unique<InPlaceReportFile>(file), {}};
}

// Nothing when the file open as `file` (an old report, the history) may be
// written, or why not: a file on a disk, not one of the inputs, and not
// read-only. The history's open already asks to write, which Windows refuses
// a read-only file; Wine lets root through.
std::optional<std::string> check_file_to_write(HANDLE file,
                                               const OpenedInputs& inputs) {
  if (std::optional<std::string> failure = check_report_file(file, inputs)) {
    return failure;
  }
  // Replacing is writing: a read-only report stays, as it always did.
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file, &info) == 0) {
    return last_reason();
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return system_reason(ERROR_ACCESS_DENIED);
  }
  return std::nullopt;
}

// The history, open for reading and appending; its sharing keeps every
// other writer out for the run.
class WindowsHistoryFile : public HistoryFile {
 public:
  // `held` is the file's length when it was opened.
  WindowsHistoryFile(HANDLE file, std::int64_t held)
      : file_(file), held_(held) {}
  ~WindowsHistoryFile() override { CloseHandle(file_); }
  WindowsHistoryFile(const WindowsHistoryFile&) = delete;
  WindowsHistoryFile& operator=(const WindowsHistoryFile&) = delete;

  // At our own offset: appends go to the end whatever the file pointer says.
  std::size_t read(unsigned char* buffer, std::size_t size) override {
    const std::size_t left = static_cast<std::size_t>(held_ - offset_);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset_);
    at.OffsetHigh = static_cast<DWORD>(offset_ >> 32);
    DWORD got = 0;
    if (left > 0 && ReadFile(file_, buffer, transfer_size(std::min(size, left)),
                             &got, &at) == 0) {
      const DWORD code = GetLastError();
      if (code != ERROR_HANDLE_EOF) {
        error_ = system_reason(code);
      }
      return 0;
    }
    offset_ += got;
    return got;
  }

  // The handle may only append (FILE_APPEND_DATA without FILE_WRITE_DATA),
  // so every write lands at the end.
  bool append(std::string_view bytes) override {
    std::optional<std::string> failure = write_to_handle(file_, bytes);
    if (!failure && FlushFileBuffers(file_) == 0) {
      failure = last_reason();
    }
    if (failure) {
      error_ = *failure;
    }
    return !failure;
  }

  std::string error() const override { return error_; }

 private:
  HANDLE file_;
  std::int64_t held_;
  std::int64_t offset_ = 0;
  std::string error_;
};

}  // namespace

void WindowsPlatform::set_held_report_wait(std::chrono::milliseconds wait) {
  held_report_wait = wait;
}

Opened<InputFile> WindowsPlatform::open_standard_input() {
  const HANDLE process = GetCurrentProcess();
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (DuplicateHandle(process, GetStdHandle(STD_INPUT_HANDLE), process, &copy,
                      0, FALSE, DUPLICATE_SAME_ACCESS) == 0) {
    return {nullptr, last_reason()};
  }
  if (const std::optional<FileId> id = disk_file_id(copy)) {
    inputs_.add(*id);
  }
  return {std::make_unique<WindowsInputFile>(copy), {}};
}

Opened<ReportFile> WindowsPlatform::open_report_file(const std::string& name) {
  return open_placed<ReportFile>(name, names_, [this](const std::string& host) {
    return open_report_at(to_wide(host));
  });
}

Opened<ReportFile> WindowsPlatform::open_report_at(const std::wstring& path) {
  bool lockable = false;
  const HANDLE old = open_old_report(path, lockable);
  if (old == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) {
      return {nullptr, system_reason(code)};  // a folder, a missing folder
    }
    return open_replacing(path, false, INVALID_HANDLE_VALUE, inputs_);
  }
  if (GetFileType(old) != FILE_TYPE_DISK) {
    CloseHandle(old);
    return open_in_place(path);
  }
  std::optional<std::string> failure = check_file_to_write(old, inputs_);
  if (!failure && lockable) {
    failure = lock_old_report(old);
  }
  if (failure) {
    CloseHandle(old);
    return {nullptr, *failure};
  }
  const std::wstring target = final_path(old, path);
  HANDLE old_lock = old;
  if (!lockable) {
    CloseHandle(old);
    old_lock = INVALID_HANDLE_VALUE;
  }
  return open_replacing(target, true, old_lock, inputs_);
}

Opened<HistoryFile> WindowsPlatform::open_history_file(
    const std::string& name) {
  return open_placed<HistoryFile>(name, names_,
                                  [this](const std::string& host) {
                                    return open_history_at(to_wide(host));
                                  });
}

Opened<HistoryFile> WindowsPlatform::open_history_at(const std::wstring& path) {
  // Shared for reading alone: another run's open, which asks to append, is
  // refused, while a web server may still read the file.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                                  FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    return {nullptr, code == ERROR_SHARING_VIOLATION
                         ? std::string(messages::kReportInUse)
                         : system_reason(code)};
  }
  std::optional<std::string> failure = check_file_to_write(file, inputs_);
  LARGE_INTEGER size;
  if (!failure && GetFileSizeEx(file, &size) == 0) {
    failure = last_reason();
  }
  if (failure) {
    CloseHandle(file);
    return {nullptr, *failure};
  }
  if (const std::optional<FileId> id = disk_file_id(file)) {
    inputs_.add(*id);  // as the check found it
  }
  return {std::make_unique<WindowsHistoryFile>(file, size.QuadPart), {}};
}

namespace {

// Standard output on a console, as a report: its bytes shown as the
// characters they stand for (CP437 as the board shows them, or UTF-8), line
// ends as written.
class ConsoleReportFile : public ReportFileBase {
 public:
  ConsoleReportFile(HANDLE console, OutputText text)
      : console_(console), cp437_(text == OutputText::kCp437) {}

 private:
  std::optional<std::string> write_all(std::string_view bytes) override {
    return write_units(cp437_ ? charset::cp437_to_utf16(bytes)
                              : utf8_.convert(bytes));
  }
  // A text cut inside a UTF-8 sequence ends with U+FFFD; after a failed
  // write the console takes nothing more.
  std::optional<std::string> finish(bool complete) override {
    return complete ? write_units(utf8_.finish()) : std::nullopt;
  }

  std::optional<std::string> write_units(const std::u16string& units) {
    return write_wide_to_console(console_,
                                 std::wstring(units.begin(), units.end()));
  }

  HANDLE console_;
  bool cp437_;
  charset::Utf8ToUtf16 utf8_;
};

}  // namespace

Opened<ReportFile> WindowsPlatform::open_standard_output(OutputText text) {
  if (const HANDLE console = console_output(StandardStream::kOutput)) {
    DWORD mode = 0;
    if (text == OutputText::kUtf8WithColours &&
        GetConsoleMode(console, &mode) != 0) {
      SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
    return {std::make_unique<ConsoleReportFile>(console, text), {}};
  }
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (standard_output_is_an_input(out, inputs_)) {
    return {nullptr, messages::kReportIsAnInput};
  }
  // A copy of the handle, so that closing the report leaves standard output
  // open.
  const HANDLE process = GetCurrentProcess();
  HANDLE copy = INVALID_HANDLE_VALUE;
  DuplicateHandle(process, out, process, &copy, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  return {std::make_unique<InPlaceReportFile>(copy), {}};
}

std::optional<std::int64_t> WindowsLocalTime::utc_offset_at(
    std::int64_t instant) const {
  const __time64_t time = instant;
  std::tm fields{};
  if (_localtime64_s(&fields, &time) != 0) {
    return std::nullopt;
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
