// The Windows platform against the real Windows API (under Wine in CI):
// sharing modes, the report's bytes, names, and local midnight where the C
// runtime's mktime() gives no answer.
#include "platform/windows_platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dates/civil_date.h"
#include "messages/reasons.h"
#include "support/failing_calls.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

using dates::CivilDate;
using dates::days_from_civil;
using testing_support::TempDir;

constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A name below the folder, as the wide API takes it (the folder's own name is
// ASCII).
std::wstring wide(const TempDir& folder, const std::wstring& name) {
  const std::string& path = folder.path();
  return std::wstring(path.begin(), path.end()) + L"\\" + name;
}

// Whether another open of the file, asking for `access` and sharing
// everything, is let through.
bool other_open_succeeds(const std::wstring& path, DWORD access) {
  const HANDLE file = CreateFileW(path.c_str(), access, kShareAll, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  CloseHandle(file);
  return true;
}

struct AccessCase {
  const char* name;
  DWORD access;
};

const AccessCase kAccesses[] = {
    {"read", GENERIC_READ},
    {"write", GENERIC_WRITE},
    {"read and write", GENERIC_READ | GENERIC_WRITE},
    {"delete", DELETE},
};

// The file a run writes STATS.ANS to, until it takes the old one's place.
const wchar_t kNewFile[] = L".STATS.ANS.VAVUveve-new";

// A name with its slashes as backslashes, as the name rules may write them.
std::string backslashed(std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

bool exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(WindowsPlatform, WhileTheReportIsOpenOthersMayReadTheOldOneButNotWrite) {
  TempDir folder;
  folder.write("STATS.ANS", std::string("old"));
  WindowsPlatform host;
  const std::unique_ptr<ReportFile> report =
      host.open_report_file(folder / "STATS.ANS", {}).file;
  ASSERT_TRUE(report);
  report->write("new");
  // Callers read last week's bulletin; the new file is the run's alone to
  // write.
  EXPECT_TRUE(other_open_succeeds(wide(folder, L"STATS.ANS"), GENERIC_READ));
  EXPECT_EQ("old", folder.read("STATS.ANS"));
  const std::wstring new_file = wide(folder, kNewFile);
  for (const AccessCase& c : kAccesses) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.access == GENERIC_READ || c.access == DELETE,
              other_open_succeeds(new_file, c.access));
  }
  ASSERT_TRUE(report->close().ok());
  EXPECT_EQ("new", folder.read("STATS.ANS"));
  EXPECT_FALSE(exists(new_file));
  for (const AccessCase& c : kAccesses) {
    SCOPED_TRACE(std::string("after close: ") + c.name);
    EXPECT_TRUE(other_open_succeeds(wide(folder, L"STATS.ANS"), c.access));
  }
}

TEST(WindowsPlatform, AReportNeverClosedLeavesTheOldOneAndNoNewFile) {
  for (const bool old_report : {true, false}) {
    SCOPED_TRACE(old_report ? "an old report" : "a first report");
    TempDir folder;
    if (old_report) {
      folder.write("STATS.ANS", std::string("old"));
    }
    {
      WindowsPlatform host;
      const std::unique_ptr<ReportFile> report =
          host.open_report_file(folder / "STATS.ANS", {}).file;
      ASSERT_TRUE(report);
      report->write("half a rep");
      EXPECT_TRUE(exists(wide(folder, kNewFile)));
    }
    EXPECT_FALSE(exists(wide(folder, kNewFile)));
    EXPECT_EQ(old_report, exists(wide(folder, L"STATS.ANS")));
    if (old_report) {
      EXPECT_EQ("old", folder.read("STATS.ANS"));
    }
  }
}

TEST(WindowsPlatform, ABulletinTheBoardHoldsOpenIsReplacedOrWrittenOver) {
  struct Case {
    const char* how;
    DWORD board_shares;
    bool written;
  };
  const Case cases[] = {
      // Renamed away from under the board, which reads the old file on.
      {"sharing deletes", kShareAll, true},
      // Not to be replaced, but written: the new bytes go over the old.
      {"sharing writes", FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      // Neither: the run fails and the bulletin stays.
      {"sharing reads only", FILE_SHARE_READ, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir folder;
    const std::string old_report(5000, 'o');
    folder.write("STATS.ANS", old_report);
    const HANDLE board =
        CreateFileW(wide(folder, L"STATS.ANS").c_str(), GENERIC_READ,
                    c.board_shares, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, board);
    WindowsPlatform host;
    const std::unique_ptr<ReportFile> report =
        host.open_report_file(folder / "STATS.ANS", {}).file;
    ASSERT_TRUE(report);
    report->write("new report\r\n");
    const Done closed = report->close();
    EXPECT_EQ(c.written, closed.ok()) << closed.error;
    EXPECT_EQ(c.written ? "new report\r\n" : old_report,
              folder.read("STATS.ANS"));
    EXPECT_FALSE(exists(wide(folder, kNewFile)));
    CloseHandle(board);
  }
}

TEST(WindowsPlatform, WhileAnInputIsOpenOthersMayStillReadAndWriteIt) {
  TempDir folder;
  folder.write("Config.dat", std::string("config"));
  WindowsPlatform host;
  const std::unique_ptr<InputFile> input =
      host.open_input_file(folder / "Config.dat").file;
  ASSERT_TRUE(input);
  for (const AccessCase& c : kAccesses) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(other_open_succeeds(wide(folder, L"Config.dat"), c.access));
  }
  folder.write("Config.dat", std::string("changed meanwhile"));
  unsigned char bytes[64];
  EXPECT_EQ(17u, read_fully(*input, bytes, sizeof bytes).count);
  EXPECT_EQ(17, input->length());
}

TEST(WindowsPlatform, TheReportIsReplacedOnlyByTheBytesWritten) {
  TempDir folder;
  folder.write("STATS.ANS", std::string(5000, 'x'));
  WindowsPlatform host;
  const std::unique_ptr<ReportFile> report =
      host.open_report_file(folder / "STATS.ANS", {}).file;
  ASSERT_TRUE(report);
  EXPECT_EQ(std::string(5000, 'x'), folder.read("STATS.ANS"));
  const std::string bytes = "line\r\nbare LF\nbare CR\r\x1A\xF0 end\r\n";
  report->write(bytes);
  EXPECT_EQ(std::string(5000, 'x'), folder.read("STATS.ANS"));
  ASSERT_TRUE(report->close().ok());
  EXPECT_EQ(bytes, folder.read("STATS.ANS"));
}

TEST(WindowsPlatform, AReportNamedLikeAnOpenedInputIsRefused) {
  TempDir folder;
  folder.write("Config.dat", std::string("config"));
  WindowsPlatform host;
  ASSERT_TRUE(host.open_input_file(folder / "Config.dat").file);
  for (const std::string name :
       {"Config.dat", "CONFIG.DAT", "x\\..\\config.DAT", "./Config.dat"}) {
    SCOPED_TRACE(name);
    const Opened<ReportFile> refused = host.open_report_file(folder / name, {});
    EXPECT_FALSE(refused.file);
    EXPECT_EQ(messages::kReportIsAnInput, refused.error);
    EXPECT_EQ("config", folder.read("Config.dat"));
  }
}

TEST(WindowsPlatform, AReportHeldByOneRunIsRefusedToAnother) {
  TempDir folder;
  folder.write("STATS.ANS", std::string("old"));
  WindowsPlatform first;
  WindowsPlatform second;
  const std::unique_ptr<ReportFile> held =
      first.open_report_file(folder / "STATS.ANS", {}).file;
  ASSERT_TRUE(held);
  const Opened<ReportFile> refused =
      second.open_report_file(folder / "stats.ans", {});
  EXPECT_FALSE(refused.file);
  EXPECT_EQ(messages::kReportInUse, refused.error);
  EXPECT_TRUE(held->close().ok());
  EXPECT_TRUE(second.open_report_file(folder / "stats.ans", {}).file);
}

TEST(WindowsPlatform, AHistoryIsReadAsItWasAndAddedToAtItsEnd) {
  std::string binary;
  for (int i = 0; i < 5000; ++i) {
    binary += static_cast<char>(i * 7 % 256);  // NUL, CR, LF, ^Z and all
  }
  for (const bool old_history : {false, true}) {
    SCOPED_TRACE(old_history ? "an old history" : "a first history");
    TempDir folder;
    const std::string old = old_history ? binary : std::string();
    if (old_history) {
      folder.write("runs.jsonl", old);
    }
    {
      WindowsPlatform host;
      const Opened<HistoryFile> opened =
          host.open_history_file(folder / "RUNS.JSONL");
      ASSERT_TRUE(opened.file) << opened.error;
      EXPECT_EQ(backslashed(folder / "RUNS.JSONL"),
                backslashed(opened.host.path));
      EXPECT_TRUE(folder.exists("runs.jsonl"));
      unsigned char buffer[700];
      std::string read;
      read.append(buffer, buffer + opened.file->read_at(0, buffer, 100).count);
      EXPECT_TRUE(opened.file->append("{\"run\":1}\n").ok());
      EXPECT_EQ(old + "{\"run\":1}\n", folder.read("runs.jsonl"));
      // Reads go on at any offset, and end where the old bytes end.
      EXPECT_EQ(static_cast<std::int64_t>(old.size()), opened.file->size());
      while (const std::size_t got =
                 opened.file
                     ->read_at(static_cast<std::int64_t>(read.size()), buffer,
                               sizeof buffer)
                     .count) {
        read.append(buffer, buffer + got);
      }
      EXPECT_EQ(old, read);
      EXPECT_EQ("", opened.file->append("{\"run\":2}\n").error);
    }
    EXPECT_EQ(old + "{\"run\":1}\n{\"run\":2}\n", folder.read("runs.jsonl"));
  }
}

TEST(WindowsPlatform, WhileTheHistoryIsOpenOthersMayReadItButNoRunWrites) {
  TempDir folder;
  folder.write("HISTORY.JSONL", std::string("{}\n"));
  WindowsPlatform second;
  {
    WindowsPlatform first;
    const std::unique_ptr<HistoryFile> held =
        first.open_history_file(folder / "HISTORY.JSONL").file;
    ASSERT_TRUE(held);
    for (const AccessCase& c : kAccesses) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(c.access == GENERIC_READ,
                other_open_succeeds(wide(folder, L"HISTORY.JSONL"), c.access));
    }
    const Opened<HistoryFile> refused =
        second.open_history_file(folder / "history.jsonl");
    EXPECT_FALSE(refused.file);
    EXPECT_EQ(messages::kReportInUse, refused.error);
    EXPECT_TRUE(held->append("{\"run\":1}\n").ok());
  }
  EXPECT_TRUE(second.open_history_file(folder / "history.jsonl").file);
  EXPECT_EQ("{}\n{\"run\":1}\n", folder.read("HISTORY.JSONL"));
}

TEST(WindowsPlatform, TheHistoryAndTheInputsAreKeptOffEachOther) {
  TempDir folder;
  folder.write("Config.dat", std::string("config"));
  folder.write("HISTORY.JSONL", std::string("{}\n"));
  WindowsPlatform host;
  ASSERT_TRUE(host.open_input_file(folder / "Config.dat").file);
  const Opened<HistoryFile> input =
      host.open_history_file(folder / "CONFIG.DAT");
  EXPECT_FALSE(input.file);
  EXPECT_EQ(messages::kReportIsAnInput, input.error);
  const std::unique_ptr<HistoryFile> history =
      host.open_history_file(folder / "HISTORY.JSONL").file;
  ASSERT_TRUE(history);
  for (const std::string name : {"HISTORY.JSONL", "x\\..\\history.jsonl"}) {
    SCOPED_TRACE(name);
    const Opened<ReportFile> refused = host.open_report_file(folder / name, {});
    EXPECT_FALSE(refused.file);
    EXPECT_EQ("", refused.error);
    EXPECT_EQ(folder / "HISTORY.JSONL", refused.same_file_as);
  }
  EXPECT_EQ("config", folder.read("Config.dat"));
  EXPECT_EQ("{}\n", folder.read("HISTORY.JSONL"));
}

// A read-only bulletin stays as it is, and the reason says why and how to
// let the run write it.
TEST(WindowsPlatform, AReadOnlyReportIsKeptAndSaysSo) {
  TempDir folder;
  folder.write("STATS.ANS", std::string("old"));
  ASSERT_TRUE(SetFileAttributesW(wide(folder, L"STATS.ANS").c_str(),
                                 FILE_ATTRIBUTE_READONLY));
  {
    WindowsPlatform host;
    const Opened<ReportFile> refused =
        host.open_report_file(folder / "STATS.ANS", {});
    EXPECT_FALSE(refused.file);
    EXPECT_EQ("the file is read-only (attrib -r clears the attribute)",
              refused.error);
  }
  EXPECT_EQ("old", folder.read("STATS.ANS"));
  SetFileAttributesW(wide(folder, L"STATS.ANS").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsPlatform, AHistoryMustBeAFileOnADiskThisProcessMayWrite) {
  TempDir folder;
  folder.make_dir("DATA");
  folder.write("read-only.jsonl", std::string("{}\n"));
  ASSERT_TRUE(SetFileAttributesW(wide(folder, L"read-only.jsonl").c_str(),
                                 FILE_ATTRIBUTE_READONLY));
  struct Case {
    std::string name;
    std::string reason;  // empty: the system's, whatever its words
  };
  const Case cases[] = {
      {"NUL", "not a file on a disk"},
      {folder / "DATA", ""},
      {folder / "missing\\HISTORY.JSONL", ""},
      {folder / "read-only.jsonl", ""},
  };
  WindowsPlatform host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Opened<HistoryFile> opened = host.open_history_file(c.name);
    EXPECT_FALSE(opened.file);
    EXPECT_FALSE(opened.error.empty());
    if (!c.reason.empty()) {
      EXPECT_EQ(c.reason, opened.error);
    }
  }
  EXPECT_FALSE(folder.exists("missing"));
  EXPECT_EQ("{}\n", folder.read("read-only.jsonl"));
  SetFileAttributesW(wide(folder, L"read-only.jsonl").c_str(),
                     FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsPlatform, ADriveLetterIsPlacedByVariableOrByParentFolder) {
  TempDir folder;
  folder.write("USER.LST", std::string("users"));
  wchar_t previous[MAX_PATH + 1];
  GetCurrentDirectoryW(MAX_PATH + 1, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(wide(folder, L"").c_str()));
  WindowsPlatform host;
  // C:\NAME\USER.LST is not on the real drive C:, but under the folder's
  // parent, the nearest of the current folder's parents that holds it.
  const std::string by_parent =
      "C:\\" + std::filesystem::path(folder.path()).filename().string() +
      "\\USER.LST";
  EXPECT_TRUE(host.open_input_file(by_parent).file) << by_parent;
  const Opened<InputFile> missing = host.open_input_file("C:\\NONE\\USER.LST");
  EXPECT_FALSE(missing.file);
  EXPECT_FALSE(missing.error.empty());

  _wputenv_s(L"VAVUVEVE_DRIVE_Q", wide(folder, L"").c_str());
  EXPECT_TRUE(host.open_input_file("q:\\USER.LST").file);
  _wputenv_s(L"VAVUVEVE_DRIVE_Q", L"");
  SetCurrentDirectoryW(previous);
}

TEST(WindowsPlatform, InputsMustBeFilesOnADisk) {
  TempDir folder;
  folder.make_dir("DATA");
  WindowsPlatform host;
  for (const std::string& name :
       {folder / "DATA", folder / "missing", std::string("NUL")}) {
    SCOPED_TRACE(name);
    const Opened<InputFile> opened = host.open_input_file(name);
    EXPECT_FALSE(opened.file);
    EXPECT_FALSE(opened.error.empty());
  }
}

TEST(WindowsPlatform, NamesInUtf8ReachTheFileSystemAsTheirCharacters) {
  TempDir folder;
  WindowsPlatform host;
  const std::unique_ptr<ReportFile> report =
      host.open_report_file(folder / "Bericht-\xC3\xBC-\xE2\x89\xA1.ans", {})
          .file;
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->close().ok());
  EXPECT_NE(
      INVALID_FILE_ATTRIBUTES,
      GetFileAttributesW(wide(folder, L"Bericht-\u00FC-\u2261.ans").c_str()));
}

TEST(WindowsPlatform, NamesThatAreNotUtf8AreReadInTheAnsiCodePage) {
  // Which characters the bytes stand for depends on the system's code page;
  // what matters is that they are not lost.
  const std::string name = "DATEN-\xFC";
  wchar_t expected[16] = {};
  ASSERT_LT(0,
            MultiByteToWideChar(CP_ACP, 0, name.data(),
                                static_cast<int>(name.size()), expected, 15));
  EXPECT_EQ(std::wstring(expected), to_wide(name));
  EXPECT_EQ(std::wstring(L"DATEN-\u00FC"), to_wide("DATEN-\xC3\xBC"));
  EXPECT_EQ(std::wstring(), to_wide(""));
}

TEST(WindowsPlatform, ABoardsNameIsLookedUpByItsCp437Characters) {
  TempDir folder;
  ASSERT_TRUE(CreateDirectoryW(wide(folder, L"M\u00DCLL").c_str(), nullptr));
  const HANDLE file =
      CreateFileW(wide(folder, L"M\u00DCLL\\USER.LST").c_str(), GENERIC_WRITE,
                  0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  CloseHandle(file);
  WindowsPlatform host;
  // 0x9A is Ü in CP437, and 0x81 ü.
  for (const std::string name : {"M\x9ALL\\USER.LST", "m\x81ll\\user.lst"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(host.open_board_input(folder / name).file);
  }
  // Typed, the same bytes are a name in the ANSI code page, where 0x9A is
  // no Ü; the name typed in UTF-8 is.
  EXPECT_FALSE(host.open_input_file(folder / "M\x9ALL\\USER.LST").file);
  EXPECT_TRUE(host.open_input_file(folder / "M\xC3\x9CLL\\USER.LST").file);
}

// Sets the C runtime's TZ for the life of the object.
class ScopedTz {
 public:
  explicit ScopedTz(const char* tz) {
    _putenv_s("TZ", tz);
    _tzset();
  }
  ~ScopedTz() {
    _putenv_s("TZ", "");
    _tzset();
  }
  ScopedTz(const ScopedTz&) = delete;
  ScopedTz& operator=(const ScopedTz&) = delete;
};

constexpr std::int64_t kHour = 3600;

TEST(WindowsLocalMidnight, FollowsTheZoneBeforeAndAfter1970) {
  struct Case {
    const char* tz;
    int year, month, day;
    std::int64_t utc_offset_seconds;  // east of UTC, on that date
  };
  const Case cases[] = {
      {"UTC0", 1969, 12, 31, 0},
      {"UTC0", 1970, 1, 1, 0},
      {"UTC0", 1969, 1, 1, 0},
      {"UTC0", 1995, 1, 15, 0},
      {"UTC0", 3001, 1, 1, 0},  // after the runtime's last year
      {"XYZ-05:30:00", 1970, 1, 1, 5 * kHour + 1800},
      {"XYZ-05:30:00", 1969, 7, 20, 5 * kHour + 1800},
      {"XYZ-05:30:00", 1995, 1, 15, 5 * kHour + 1800},
      {"XYZ+03:00:00", 1969, 12, 31, -3 * kHour},
      {"XYZ+03:00:00", 1970, 1, 1, -3 * kHour},
      {"EST5EDT", 1969, 1, 15, -5 * kHour},
      {"EST5EDT", 1969, 7, 15, -4 * kHour},  // daylight saving time
      {"EST5EDT", 1995, 1, 15, -5 * kHour},
      {"EST5EDT", 1995, 7, 15, -4 * kHour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " " + std::to_string(c.year) + "-" +
                 std::to_string(c.month) + "-" + std::to_string(c.day));
    const ScopedTz tz(c.tz);
    EXPECT_EQ(
        days_from_civil(c.year, c.month, c.day) * 86400 - c.utc_offset_seconds,
        windows_local_midnight(c.year, c.month, c.day));
  }
}

TEST(WindowsLocalMidnight, CarriesOutOfRangeFieldsOverAsMktimeDoes) {
  struct Case {
    int year, month, day;
    CivilDate date;
  };
  const Case cases[] = {
      {1969, 13, 1, {1970, 1, 1}},  {1970, 0, 1, {1969, 12, 1}},
      {1970, 1, 0, {1969, 12, 31}}, {1969, 2, 40, {1969, 3, 12}},
      {1969, -1, 1, {1968, 11, 1}}, {1995, 2, 29, {1995, 3, 1}},
      {1996, 2, 29, {1996, 2, 29}}, {1968, 2, 29, {1968, 2, 29}},
      {1999, 99, 99, {2007, 6, 7}}, {1969, 0, 0, {1968, 11, 30}},
  };
  const ScopedTz tz("EST5");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    EXPECT_EQ(days_from_civil(c.date.year, c.date.month, c.date.day) * 86400 +
                  5 * kHour,
              windows_local_midnight(c.year, c.month, c.day));
  }
}

TEST(RuntimeReadsTimeZone, OnlyInTheRuntimesOwnForm) {
  struct Case {
    const char* tz;
    bool read;
  };
  const Case cases[] = {
      {"EST5EDT", true},
      {"UTC0", true},
      {"PST8", true},
      {"IST-5:30", true},
      {"XYZ-05:30:00", true},
      {"xyz+12", true},
      {"ABC-1:2:3DEF", true},
      {"Europe/Berlin", false},
      {"NZST-12", false},
      {"CET-1CEST,M3.5.0,M10.5.0/3", false},
      {"EST5EDT,M3.2.0,M11.1.0", false},
      // Bare names the runtime reads as offset 0: right for these alone.
      {"UTC", true},
      {"GMT", true},
      {"EST", false},
      {"CET", false},
      {"EST123", false},  // three digits of hours
      {"EST5:", false},
      {"EST5:30:", false},
      {"EST5:30:00:00", false},
      {"EST5ED", false},
      {"EST5EDTX", false},
      {"EST5 EDT", false},
      {":America/New_York", false},
      {"E1T5", false},
      {"EST+", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    EXPECT_EQ(c.read, runtime_reads_time_zone(c.tz));
  }
}

// The standard offset of the system's zone, as the runtime keeps it (seconds
// west of UTC).
long system_zone_seconds_west() {
  TIME_ZONE_INFORMATION info;
  GetTimeZoneInformation(&info);
  return (info.Bias + info.StandardBias) * 60L;
}

TEST(WindowsPlatform, SetsAsideATimeZoneTheRuntimeCannotRead) {
  if (system_zone_seconds_west() == 0) {
    GTEST_SKIP() << "needs a system zone other than UTC (CTest sets TZ for "
                    "Wine, which takes its zone from there)";
  }
  const char* tz_at_start = std::getenv("TZ");
  const std::string saved = tz_at_start != nullptr ? tz_at_start : "";
  struct Case {
    const char* tz;  // empty: unset
    bool set_aside;
    std::optional<long> seconds_west;  // nothing: the system zone's
  };
  const Case cases[] = {
      {"Europe/Berlin", true, std::nullopt},
      {"NZST-12", true, std::nullopt},
      {"CET-1CEST,M3.5.0,M10.5.0/3", true, std::nullopt},
      {"EST", true, std::nullopt},
      {"XYZ-05:30", false, -(5 * 3600 + 1800)},
      {"UTC", false, 0},
      {"GMT", false, 0},
      {"", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    _putenv_s("TZ", c.tz);
    const WindowsPlatform host;
    EXPECT_EQ(c.set_aside ? std::optional<std::string>(c.tz) : std::nullopt,
              host.unreadable_time_zone());
    // A TZ set aside is unset, as is an empty one.
    EXPECT_STREQ(c.seconds_west ? c.tz : nullptr, std::getenv("TZ"));
    EXPECT_EQ(c.seconds_west.value_or(system_zone_seconds_west()), _timezone);
  }
  _putenv_s("TZ", saved.c_str());
  _tzset();
}

// Local time as the run takes it: the runtime's offsets, and the midnights
// of windows_local_midnight.
TEST(WindowsLocalTime, GivesTheRuntimesOffsetsAndMidnights) {
  struct Case {
    const char* tz;
    std::int64_t instant;
    std::int64_t utc_offset_seconds;
    dates::CalendarDate date;
  };
  // 1995-07-15 12:00:00 UTC.
  constexpr std::int64_t kSummer1995 = 805809600;
  const Case cases[] = {
      {"UTC0", 0, 0, {1970, 1, 1}},
      {"XYZ-05:30:00", 0, 5 * kHour + 1800, {1969, 7, 20}},
      {"EST5EDT", kSummer1995, -4 * kHour, {1995, 7, 15}},
      {"EST5EDT", kSummer1995 - 180 * 86400, -5 * kHour, {1995, 13, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " " + std::to_string(c.instant));
    const ScopedTz tz(c.tz);
    const WindowsLocalTime local_time;
    EXPECT_EQ(c.utc_offset_seconds, local_time.utc_offset_at(c.instant));
    EXPECT_EQ(windows_local_midnight(c.date.year, c.date.month, c.date.day),
              local_time.midnight(c.date));
  }
}

// A line that cannot be added, or flushed to the disk once added, is taken
// back: the history is as it was.
TEST(WindowsPlatform, AFailingAppendOrSyncOfTheHistoryIsTakenBack) {
  for (const SystemCall call : {SystemCall::kAppend, SystemCall::kSync}) {
    SCOPED_TRACE(static_cast<int>(call));
    TempDir folder;
    folder.write("runs.jsonl", std::string("{\"run\":1}\n"));
    testing_support::FailingCall faults(call, ERROR_DISK_FULL, "runs.jsonl");
    WindowsPlatform host(&faults);
    const std::unique_ptr<HistoryFile> history =
        host.open_history_file(folder / "runs.jsonl").file;
    ASSERT_TRUE(history);
    EXPECT_NE("", history->append("{\"run\":2}\n").error);
    EXPECT_EQ(1, faults.seen());
    EXPECT_EQ("{\"run\":1}\n", folder.read("runs.jsonl"));
  }
}

// The new file is hidden while it is written; the report put in place has
// the old report's attributes (none of them, for a first report), never the
// new file's hidden mark.
TEST(WindowsPlatform, TheNewFileIsHiddenAndTheReportKeepsTheOldAttributes) {
  struct Case {
    const char* how;
    std::optional<DWORD> old_attributes;
    DWORD expected;
  };
  const Case cases[] = {
      {"a first report", std::nullopt, 0},
      {"over a plain report", FILE_ATTRIBUTE_NORMAL, 0},
      {"over a hidden report", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
  };
  constexpr DWORD kShown = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir folder;
    if (c.old_attributes) {
      folder.write("STATS.ANS", std::string("old\r\n"));
      ASSERT_NE(0, SetFileAttributesW(wide(folder, L"STATS.ANS").c_str(),
                                      *c.old_attributes));
    }
    WindowsPlatform host;
    const std::unique_ptr<ReportFile> report =
        host.open_report_file(folder / "STATS.ANS", {}).file;
    ASSERT_TRUE(report);
    const DWORD while_written =
        GetFileAttributesW(wide(folder, L".STATS.ANS.VAVUveve-new").c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, while_written);
    EXPECT_NE(0u, while_written & FILE_ATTRIBUTE_HIDDEN);
    report->write("new\r\n");
    const Done closed = report->close();
    ASSERT_TRUE(closed.ok()) << closed.error;
    EXPECT_EQ("new\r\n", folder.read("STATS.ANS"));
    EXPECT_EQ(c.expected,
              GetFileAttributesW(wide(folder, L"STATS.ANS").c_str()) & kShown);
  }
}

}  // namespace
}  // namespace platform
