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

// A call's failure, told as the platform's calls tell it, from the "nothing,
// or why not" of the helpers here.
Done done_unless(std::optional<std::string> failure) {
  return failure ? Done{std::move(*failure)} : Done{};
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

  Count read(unsigned char* buffer, std::size_t size) override {
    DWORD got = 0;
    if (ReadFile(file_, buffer, transfer_size(size), &got, nullptr) == 0) {
      return {0, last_reason()};
    }
    return {got};
  }

  std::int64_t length() override {
    LARGE_INTEGER size;
    if (GetFileSizeEx(file_, &size) == 0) {
      return -1;
    }
    return size.QuadPart;
  }

  std::int64_t position() override {
    LARGE_INTEGER at;
    if (GetFileType(file_) != FILE_TYPE_DISK ||
        SetFilePointerEx(file_, LARGE_INTEGER{}, &at, FILE_CURRENT) == 0) {
      return -1;
    }
    return at.QuadPart;
  }

  // A read at an offset moves a synchronous handle's file pointer: it is put
  // back where it stood.
  Count read_at(std::int64_t offset, unsigned char* buffer,
                std::size_t size) override {
    LARGE_INTEGER here;
    here.QuadPart = position();
    if (here.QuadPart < 0) {
      return {};
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const BOOL read = ReadFile(file_, buffer, transfer_size(size), &got, &at);
    const DWORD code = GetLastError();
    SetFilePointerEx(file_, here, nullptr, FILE_BEGIN);
    if (read == 0 && code != ERROR_HANDLE_EOF) {
      return {0, system_reason(code)};
    }
    return {read != 0 ? got : 0};
  }

 private:
  HANDLE file_;
};

// True, with the thread's last error set to the code it fails with, when the
// test's faults make this call fail.
bool fails(Faults* faults, SystemCall call, std::string_view path) {
  if (const std::optional<int> code = injected(faults, call, path)) {
    SetLastError(static_cast<DWORD>(*code));
    return true;
  }
  return false;
}

// Writes all of `bytes`: nothing, or the error code the write failed with.
std::optional<DWORD> write_bytes(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD done = 0;
    if (WriteFile(file, bytes.data(), transfer_size(bytes.size()), &done,
                  nullptr) == 0) {
      return GetLastError();
    }
    if (done == 0) {
      return DWORD{ERROR_WRITE_FAULT};
    }
    bytes.remove_prefix(done);
  }
  return std::nullopt;
}

// Nothing, or why not.
std::optional<std::string> write_to_handle(HANDLE file,
                                           std::string_view bytes) {
  if (const std::optional<DWORD> code = write_bytes(file, bytes)) {
    return system_reason(*code);
  }
  return std::nullopt;
}

// A report written as the bytes come: standard output, a device, a pipe.
class InPlaceReportFile : public ReportFileBase {
 public:
  explicit InPlaceReportFile(HANDLE file, Faults* faults = nullptr,
                             std::string path = {})
      : file_(file), faults_(faults), path_(std::move(path)) {}
  ~InPlaceReportFile() override {
    if (file_ != INVALID_HANDLE_VALUE) {
      CloseHandle(file_);
    }
  }
  InPlaceReportFile(const InPlaceReportFile&) = delete;
  InPlaceReportFile& operator=(const InPlaceReportFile&) = delete;

 private:
  Done write_all(std::string_view bytes) override {
    if (fails(faults_, SystemCall::kWrite, path_)) {
      return {last_reason()};
    }
    const std::optional<DWORD> code = write_bytes(file_, bytes);
    if (!code) {
      return {};
    }
    // A pipe whose reader has closed it.
    return {system_reason(*code),
            *code == ERROR_BROKEN_PIPE || *code == ERROR_NO_DATA};
  }

  Done finish(bool) override {
    const HANDLE file = std::exchange(file_, INVALID_HANDLE_VALUE);
    if (CloseHandle(file) == 0) {
      return {last_reason()};
    }
    return {};
  }

  HANDLE file_;
  Faults* faults_;
  std::string path_;
};

// The console's stops (Ctrl-C, Ctrl-Break, its window closed) and the new
// report: the handler runs on a thread of its own, so the name it removes is
// kept under a lock, which the run also holds while it takes the new file and
// while it puts it in place.
SRWLOCK stop_lock = SRWLOCK_INIT;
// Under stop_lock: the new reports' paths while this run holds their files
// (its report and those of --output, as many as they are), and whether a
// stop has removed them.
std::vector<const wchar_t*>& new_files_to_remove() {
  static std::vector<const wchar_t*> paths;
  return paths;
}
bool stopped = false;
// Set by a stop, so that a wait for a held bulletin ends at once.
HANDLE stop_event() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

// Under stop_lock.
void hold_for_removal(const wchar_t* path) {
  new_files_to_remove().push_back(path);
}

// Under stop_lock.
void let_go_of(const wchar_t* path) {
  std::vector<const wchar_t*>& paths = new_files_to_remove();
  paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
}

// Removes the new reports, then ends the process as a console's stop does
// (the default handler would, but not for every process, Wine's among
// them): nothing more is written, the history gains no line. It waits for
// stop_lock, which the run holds only for moments (taking a new file,
// putting one in place, writing over a held bulletin), never through a
// wait.
BOOL WINAPI remove_new_report_on_stop(DWORD) {
  AcquireSRWLockExclusive(&stop_lock);
  for (const wchar_t* path : new_files_to_remove()) {
    DeleteFileW(path);  // gone once our handle closes
  }
  new_files_to_remove().clear();
  stopped = true;
  SetEvent(stop_event());
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  ReleaseSRWLockExclusive(&stop_lock);
  return FALSE;
}

void catch_console_stops() {
  static bool caught = false;
  if (!caught) {
    caught = true;
    stop_event();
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

// How often a report held open is tried while it is waited for.
constexpr DWORD kHeldReportRetryMilliseconds = 250;

// How long a report that another program holds open is waited for, and
// whether the console is told.
struct HeldWait {
  std::chrono::milliseconds wait;
  bool tell;
};

void tell_held_report_wait(const std::wstring& target,
                           std::chrono::milliseconds wait);

// The old report, opened to be written over, once the program that holds it
// lets it be written. A sharing violation is tried again until the wait is
// over, or a stop comes; then the reason says who holds it. Called without
// stop_lock, so that a stop ends the wait at once.
HANDLE open_held_report(const std::wstring& target, const HeldWait& held,
                        std::string& reason) {
  const ULONGLONG deadline =
      GetTickCount64() + static_cast<ULONGLONG>(held.wait.count());
  bool told = !held.tell || held.wait.count() == 0;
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
    if (!told) {
      tell_held_report_wait(target, held.wait);
      told = true;
    }
    if (WaitForSingleObject(stop_event(), kHeldReportRetryMilliseconds) ==
        WAIT_OBJECT_0) {
      reason = system_reason(ERROR_OPERATION_ABORTED);
      return INVALID_HANDLE_VALUE;
    }
  }
}

// The board holds the old report open and lets it be written but not
// replaced: the new bytes go over the old ones, from the start, and the file
// ends where they end, as every report was written before reports were
// replaced whole. A board that lets it be neither replaced nor written is
// waited for (see open_held_report).
std::optional<std::string> write_over_held_report(const std::wstring& target,
                                                  HANDLE new_file,
                                                  const HeldWait& held_wait) {
  std::string reason;
  const HANDLE old = open_held_report(target, held_wait, reason);
  if (old == INVALID_HANDLE_VALUE) {
    return reason;
  }
  // Whole, or not begun: a stop waits for the copy to end.
  const StopsHeld held;
  if (stopped) {
    CloseHandle(old);
    return system_reason(ERROR_OPERATION_ABORTED);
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

// Gives the file open as `file` these attributes (FILE_ATTRIBUTE_NORMAL for
// none); false when the system refuses.
bool set_attributes(HANDLE file, DWORD attributes) {
  FILE_BASIC_INFO info{};  // times of 0 stay as they are
  info.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) !=
         0;
}

// The attributes a report keeps from the old one: all of them but those the
// file system keeps for itself.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The report on a disk, written to its new file (see ReplacingReportFile),
// which is hidden while it is written, so that Explorer and a board's file
// lists do not show it. The run holds the new file without sharing writes
// from before the scan; over an old report it also holds a lock on that
// (see lock_old_report), which keeps other runs off while ReplaceFileW,
// which must open the new file alone, puts it in place.
class WindowsReplacingReportFile : public ReplacingReportFile {
 public:
  // Made with the stops held (see StopsHeld). `old_lock` is the old report's
  // locked handle, or INVALID_HANDLE_VALUE; `old_exists` whether there is an
  // old report at `target` to replace; `held_wait` how long a board that
  // holds it is waited for.
  WindowsReplacingReportFile(HANDLE new_file, std::wstring new_path,
                             std::wstring target, bool old_exists,
                             HANDLE old_lock, HeldWait held_wait,
                             Faults* faults)
      : new_file_(new_file),
        new_path_(std::move(new_path)),
        target_(std::move(target)),
        old_exists_(old_exists),
        old_lock_(old_lock),
        held_wait_(held_wait),
        faults_(faults),
        fault_path_(to_utf8(new_path_.c_str())) {
    hold_for_removal(new_path_.c_str());
  }
  ~WindowsReplacingReportFile() override { abandon_unless_finished(); }
  WindowsReplacingReportFile(const WindowsReplacingReportFile&) = delete;
  WindowsReplacingReportFile& operator=(const WindowsReplacingReportFile&) =
      delete;

 private:
  Done write_all(std::string_view bytes) override {
    if (fails(faults_, SystemCall::kWrite, fault_path_)) {
      return {last_reason()};
    }
    return done_unless(write_to_handle(new_file_, bytes));
  }

  Done flush_new() override {
    if (fails(faults_, SystemCall::kSync, fault_path_) ||
        FlushFileBuffers(new_file_) == 0) {
      return {last_reason()};
    }
    return {};
  }

  Done put_in_place() override { return done_unless(place_new_file()); }

  // Under stop_lock but for the wait for a held bulletin, so that a stop
  // during it ends the run at once, this report's old bytes kept.
  std::optional<std::string> place_new_file() {
    {
      const StopsHeld held;
      if (stopped) {
        return system_reason(ERROR_OPERATION_ABORTED);
      }
      if (fails(faults_, SystemCall::kRename, fault_path_)) {
        return last_reason();
      }
      if (!old_exists_) {
        return move_into_place();
      }
      if (!held_against_replacing(target_)) {
        return replace_old();
      }
    }
    std::optional<std::string> failure =
        write_over_held_report(target_, new_file_, held_wait_);
    if (!failure) {
      const StopsHeld held;
      delete_new_file();
    }
    return failure;
  }

  // With the stops held. The new file takes the old one's attributes, then
  // its place; security is the old report's too, and a volume that keeps
  // no such things does not stop the report.
  std::optional<std::string> replace_old() {
    const DWORD old_attributes = GetFileAttributesW(target_.c_str());
    set_attributes(new_file_, old_attributes == INVALID_FILE_ATTRIBUTES
                                  ? FILE_ATTRIBUTE_NORMAL
                                  : old_attributes & kKeptAttributes);
    CloseHandle(std::exchange(new_file_, INVALID_HANDLE_VALUE));
    if (ReplaceFileW(
            target_.c_str(), new_path_.c_str(), nullptr,
            REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
            nullptr, nullptr) == 0) {
      return last_reason();
    }
    let_go_of(new_path_.c_str());
    return std::nullopt;
  }

  // With the stops held. A first report: no longer hidden, and renamed while
  // the run still holds it, which its sharing allows.
  std::optional<std::string> move_into_place() {
    set_attributes(new_file_, FILE_ATTRIBUTE_NORMAL);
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
  HeldWait held_wait_;
  Faults* faults_;
  std::string fault_path_;  // the new file's path, as the faults see it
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

// Says on the console, when standard output is one, which report is waited
// for and for how long; its control characters shown as '?'. Nowhere else:
// a log or a pipe reads the failure, if it comes, and not the wait. A
// console that cannot take the line fails the run's own text as well.
void tell_held_report_wait(const std::wstring& target,
                           std::chrono::milliseconds wait) {
  const HANDLE console = console_output(StandardStream::kOutput);
  if (console == nullptr) {
    return;
  }
  const std::size_t slash = target.find_last_of(L"\\/");
  std::wstring name =
      slash == std::wstring::npos ? target : target.substr(slash + 1);
  for (wchar_t& c : name) {
    if (c < L' ' || c == 0x7F) {
      c = L'?';
    }
  }
  const long long seconds = (wait.count() + 999) / 1000;
  write_to_console(
      console, messages::held_report_wait_line(to_utf8(name.c_str()), seconds));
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

WindowsPlatform::WindowsPlatform(Faults* faults) : faults_(faults) {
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

bool WindowsNames::finds_as(std::string_view entry,
                            std::string_view part) const {
  return equal_ignoring_ascii_case(entry, part);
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

bool WindowsNames::has_drive(char letter) const {
  if (letter < 'A' || letter > 'Z') {
    return false;
  }
  return (GetLogicalDrives() >> (letter - 'A') & 1) != 0;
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

// Removes what a killed run left under a new file's name, whatever it is (a
// file, a link to another file), unless another run holds it: a run holds
// its new file without sharing writes, so an open to write is refused. Then,
// or when it cannot be removed, why not. Never writes to it.
std::optional<std::string> remove_leftover(const std::wstring& path) {
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_SHARING_VIOLATION) {
      return std::string(messages::kReportInUse);
    }
  } else {
    CloseHandle(file);
  }
  // Hidden or read-only, it is still a leftover.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (DeleteFileW(path.c_str()) == 0) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) {
      return system_reason(code);
    }
  }
  return std::nullopt;
}

// Makes a fresh new file at `path`, hidden, this run's alone (CREATE_NEW):
// what a killed run left there is removed first (see remove_leftover). It
// is shared for reading, and for deleting, which the handler, the rename
// and the removal need while the file is open; another run's open, which
// asks to write, is refused.
HANDLE take_new_file(const std::wstring& path, std::string& reason) {
  constexpr int kMostTries = 10;
  for (int tries = 0; tries < kMostTries; ++tries) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      return file;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION) {
      reason = messages::kReportInUse;
      return INVALID_HANDLE_VALUE;
    }
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS &&
        code != ERROR_ACCESS_DENIED) {  // a name being deleted
      reason = system_reason(code);
      return INVALID_HANDLE_VALUE;
    }
    if (std::optional<std::string> failure = remove_leftover(path)) {
      reason = *failure;
      return INVALID_HANDLE_VALUE;
    }
  }
  reason = messages::kReportInUse;
  return INVALID_HANDLE_VALUE;
}

// What a new report is made of: the old one's path and lock, the wait for a
// board that holds it, the test's faults.
struct Replacing {
  std::wstring target;
  bool old_exists;
  HANDLE old_lock;  // the old report's handle, locked, or
                    // INVALID_HANDLE_VALUE
  HeldWait held_wait;
  Faults* faults;
};

// The report at `how.target`, written to its new file. The old lock passes
// to the report, or is closed on failure.
Opened<ReportFile> open_replacing(const Replacing& how) {
  // A name the file system would not take is refused now, not after the
  // scan: the new file's own name may be cut short (see new_report_path).
  const std::size_t slash = how.target.find_last_of(L"\\/");
  const std::size_t name_size =
      how.target.size() - (slash == std::wstring::npos ? 0 : slash + 1);
  if (name_size > kLongestFileName) {
    if (how.old_lock != INVALID_HANDLE_VALUE) {
      CloseHandle(how.old_lock);
    }
    return {nullptr, system_reason(ERROR_FILENAME_EXCED_RANGE)};
  }
  const std::wstring new_path =
      to_wide(new_report_path(to_utf8(how.target.c_str()), "\\/"));
  // Held from before the file is this run's until the handler knows it.
  const StopsHeld held;
  catch_console_stops();
  std::string reason;
  const HANDLE file = take_new_file(new_path, reason);
  if (file == INVALID_HANDLE_VALUE) {
    if (how.old_lock != INVALID_HANDLE_VALUE) {
      CloseHandle(how.old_lock);
    }
    return {nullptr, reason};
  }
  return {std::make_unique<WindowsReplacingReportFile>(
              file, new_path, how.target, how.old_exists, how.old_lock,
              how.held_wait, how.faults),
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
    return std::string(messages::kReadOnlyAttribute);
  }
  return std::nullopt;
}

// The report at `path` over the old one open as `old` (see
// open_old_report), which passes to the report or is closed.
Opened<ReportFile> open_over_old_report(const std::wstring& path, HANDLE old,
                                        bool lockable, const ReportOpening& how,
                                        const OpenedInputs& inputs,
                                        Faults* faults) {
  if (GetFileType(old) != FILE_TYPE_DISK) {
    CloseHandle(old);
    return open_in_place(path);
  }
  std::optional<std::string> failure = check_file_to_write(old, inputs);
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
  return open_replacing(
      {target, true, old_lock, {how.held_report_wait, how.tell_wait}, faults});
}

// The history, open for reading and appending; its sharing keeps every
// other writer out for the run, so its end stays where the run found it.
class WindowsHistoryFile : public HistoryFile {
 public:
  // `held` is the file's length when it was opened; `created` whether this
  // run made it.
  WindowsHistoryFile(HANDLE file, std::int64_t held, std::string path,
                     bool created, Faults* faults)
      : file_(file),
        held_(held),
        path_(std::move(path)),
        created_(created),
        faults_(faults) {}
  // A history this run made and added nothing to goes again.
  ~WindowsHistoryFile() override {
    CloseHandle(file_);
    if (created_ && !appended_) {
      DeleteFileW(to_wide(path_).c_str());
    }
  }
  WindowsHistoryFile(const WindowsHistoryFile&) = delete;
  WindowsHistoryFile& operator=(const WindowsHistoryFile&) = delete;

  std::int64_t size() const override { return held_; }

  Count read_at(std::int64_t offset, unsigned char* buffer,
                std::size_t size) override {
    if (offset < 0 || offset >= held_) {
      return {};
    }
    if (fails(faults_, SystemCall::kRead, path_)) {
      return {0, last_reason()};
    }
    const std::size_t left = static_cast<std::size_t>(held_ - offset);
    OVERLAPPED at = at_offset(offset);
    DWORD got = 0;
    if (ReadFile(file_, buffer, transfer_size(std::min(size, left)), &got,
                 &at) == 0) {
      const DWORD code = GetLastError();
      if (code != ERROR_HANDLE_EOF) {
        return {0, system_reason(code)};
      }
      return {};
    }
    return {got};
  }

  // Written at the file's end, which only this run moves, in one write; a
  // failure cuts the file back there.
  Done append(std::string_view bytes) override {
    Done done = write_line(bytes);
    if (done.ok() && (fails(faults_, SystemCall::kSync, path_) ||
                      FlushFileBuffers(file_) == 0)) {
      done.error = last_reason();
    }
    if (done.ok()) {
      appended_ = true;
      end_ += static_cast<std::int64_t>(bytes.size());
      return done;
    }
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = end_;
    if (SetFileInformationByHandle(file_, FileEndOfFileInfo, &end,
                                   sizeof end) != 0) {
      FlushFileBuffers(file_);
    }
    return done;
  }

 private:
  static OVERLAPPED at_offset(std::int64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
  }

  // A failure the test's faults plant comes after half of the bytes went
  // in, as a disk that fills up mid-write fails.
  Done write_line(std::string_view bytes) {
    const bool planted = fails(faults_, SystemCall::kAppend, path_);
    const DWORD planted_code = GetLastError();
    const std::string_view written =
        planted ? bytes.substr(0, bytes.size() / 2) : bytes;
    OVERLAPPED at = at_offset(end_);
    DWORD done = 0;
    if (WriteFile(file_, written.data(), transfer_size(written.size()), &done,
                  &at) == 0) {
      return {last_reason()};
    }
    if (planted) {
      return {system_reason(planted_code)};
    }
    if (done != written.size()) {
      return {system_reason(ERROR_WRITE_FAULT)};
    }
    return {};
  }

  HANDLE file_;
  std::int64_t held_;
  std::int64_t end_ = held_;  // where the next line goes
  std::string path_;
  bool created_;
  Faults* faults_;
  bool appended_ = false;
};

// The identity of the folder at `path`, or nothing when it is not there.
std::optional<FileId> folder_id(const std::wstring& path) {
  const HANDLE folder = CreateFileW(
      path.empty() ? L"." : path.c_str(), FILE_READ_ATTRIBUTES, kShareAll,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(folder, &info) != 0;
  CloseHandle(folder);
  if (!known) {
    return std::nullopt;
  }
  return FileId{info.dwVolumeSerialNumber,
                std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

// Where a file that does not exist yet at `path` is to be made: its folder
// and its name; nothing, the thread's last error set, when the folder is not
// there.
std::optional<WrittenPlace> place_of_new(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::wstring folder =
      slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
  const std::optional<FileId> id = folder_id(folder);
  if (!id) {
    return std::nullopt;
  }
  return WrittenPlace{std::nullopt, id,
                      to_utf8(path.substr(folder.size()).c_str())};
}

// The history at `path`, made when it is not there; `created` says whether
// this open made it. Shared for reading alone: another run's open, which asks
// to write, is refused, while a web server may still read the file.
HANDLE open_history_handle(const std::wstring& path, bool& created) {
  // Without DELETE, which would keep out a reader that does not share it.
  constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE;
  created = false;
  const HANDLE file =
      CreateFileW(path.c_str(), kAccess, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_NOT_FOUND) {
    return file;
  }
  created = true;
  return CreateFileW(path.c_str(), kAccess, FILE_SHARE_READ, nullptr,
                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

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

Opened<ReportFile> WindowsPlatform::open_report_file(const std::string& name,
                                                     const ReportOpening& how) {
  return open_placed<ReportFile>(
      name, names_, [this, &name, &how](const std::string& host) {
        return open_report_at(to_wide(host), name, how);
      });
}

Opened<ReportFile> WindowsPlatform::open_report_at(const std::wstring& path,
                                                   const std::string& name,
                                                   const ReportOpening& how) {
  if (path.empty()) {
    return {nullptr, system_reason(ERROR_PATH_NOT_FOUND)};
  }
  bool lockable = false;
  const HANDLE old = open_old_report(path, lockable);
  if (old == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) {
      return {nullptr, system_reason(code)};  // a folder, a missing folder
    }
    const std::optional<WrittenPlace> place = place_of_new(path);
    if (!place) {
      return {nullptr, last_reason()};
    }
    if (std::optional<std::string> earlier = written_.named_before(*place)) {
      return {nullptr, {}, {}, *earlier};
    }
    Opened<ReportFile> opened =
        open_replacing({path,
                        false,
                        INVALID_HANDLE_VALUE,
                        {how.held_report_wait, how.tell_wait},
                        faults_});
    if (opened.file) {
      written_.add(name, *place);
    }
    return opened;
  }
  const WrittenPlace place{disk_file_id(old)};
  if (place.file) {
    if (std::optional<std::string> earlier = written_.named_before(place)) {
      CloseHandle(old);
      return {nullptr, {}, {}, *earlier};
    }
  }
  Opened<ReportFile> opened =
      open_over_old_report(path, old, lockable, how, inputs_, faults_);
  if (opened.file) {
    written_.add(name, place);
  }
  return opened;
}

Opened<HistoryFile> WindowsPlatform::open_history_file(
    const std::string& name) {
  return open_placed<HistoryFile>(name, names_,
                                  [this, &name](const std::string& host) {
                                    return open_history_at(to_wide(host), name);
                                  });
}

Opened<HistoryFile> WindowsPlatform::open_history_at(const std::wstring& path,
                                                     const std::string& name) {
  bool created = false;
  const HANDLE file = open_history_handle(path, created);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    return {nullptr, code == ERROR_SHARING_VIOLATION
                         ? std::string(messages::kReportInUse)
                         : system_reason(code)};
  }
  const WrittenPlace place{disk_file_id(file)};
  std::optional<std::string> earlier;
  if (place.file) {
    earlier = written_.named_before(place);
  }
  std::optional<std::string> failure;
  if (!earlier) {
    failure = check_file_to_write(file, inputs_);
  }
  LARGE_INTEGER size;
  if (!earlier && !failure && GetFileSizeEx(file, &size) == 0) {
    failure = last_reason();
  }
  if (earlier || failure) {
    CloseHandle(file);
    if (created) {
      DeleteFileW(path.c_str());
    }
    if (earlier) {
      return {nullptr, {}, {}, *earlier};
    }
    return {nullptr, *failure};
  }
  written_.add(name, place);
  return {std::make_unique<WindowsHistoryFile>(
              file, size.QuadPart, to_utf8(path.c_str()), created, faults_),
          {}};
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
  Done write_all(std::string_view bytes) override {
    return write_units(cp437_ ? charset::cp437_to_utf16(bytes)
                              : utf8_.convert(bytes));
  }
  // A text cut inside a UTF-8 sequence ends with U+FFFD; after a failed
  // write the console takes nothing more.
  Done finish(bool complete) override {
    return complete ? write_units(utf8_.finish()) : Done{};
  }

  Done write_units(const std::u16string& units) {
    return done_unless(write_wide_to_console(
        console_, std::wstring(units.begin(), units.end())));
  }

  HANDLE console_;
  bool cp437_;
  charset::Utf8ToUtf16 utf8_;
};

}  // namespace

Opened<ReportFile> WindowsPlatform::open_standard_output(
    OutputText text, const std::string& name) {
  WrittenPlace place{disk_file_id(GetStdHandle(STD_OUTPUT_HANDLE))};
  place.standard_output = true;
  if (std::optional<std::string> earlier = written_.named_before(place)) {
    return {nullptr, {}, {}, *earlier};
  }
  written_.add(name, place);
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
  return {std::make_unique<InPlaceReportFile>(copy, faults_, "-"), {}};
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

Done WindowsConsole::deliver(std::string_view text) {
  // Texts come whole (see BufferedConsole), so no UTF-8 sequence is split.
  if (const HANDLE console =
          is_terminal() ? console_output(stream_) : nullptr) {
    return done_unless(write_to_console(console, text));
  }
  return done_unless(write_to_stream(
      stream_ == StandardStream::kError ? stderr : stdout, text));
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
