// The bad-input matrix: damaged, odd and changing inputs, long names, and odd
// consoles and report files. In every case the run ends with its documented
// exit status and what it shows, and the BBS's files are as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bbs_builder.h"
#include "e2e/e2e_support.h"
#include "support/report_notation.h"

namespace e2e {
namespace {

using bbs_builder::User;
using testing_support::report_bytes;
using testing_support::report_notation;

const std::string kListPath = "DATA/USER.LST";
const std::string kReport = "report.ans";
constexpr std::size_t kRecordSize = bbsfiles::kUserRecordSize;
constexpr int kReportLines = 17;
// The records already in the list that grows while it is scanned, and the
// most that are appended.
constexpr int kGrowingListRecords = 20000;
constexpr int kMostAppended = 20000;
// Each appended record goes in as two writes, cut here, so that the list
// often ends in a partial record.
constexpr std::size_t kAppendCut = 600;

using Setup = std::function<void(const TempDir&)>;
using Expect = std::function<void(const TempDir&, const RunResult&)>;
// Runs beside the program, changing the list until `run_over`; returns the
// bytes it appended.
using Writer =
    std::function<Bytes(const TempDir&, const std::atomic<bool>& run_over)>;

struct Case {
  const char* name;  // the test's name
  Setup setup;       // writes the inputs
  std::string report_name;
  int exit_status;
  Expect expect;  // the console and report the run must leave
  Stdout stdout_mode = Stdout::kCaptured;
  // Runs after the inputs are recorded, just before the program starts.
  Setup before_run = nullptr;
  bool needs_non_root = false;  // root reads every file
  Writer writer = nullptr;
};

// Names the case in test names and messages.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

Bytes config() {
  return bbs_builder::config_record("DATA\\", "Test BBS");
}

// Two records that never count, then one that does.
Bytes one_user() {
  return bbs_builder::user_list(std::vector<User>(3));
}

Bytes with_users(const std::vector<User>& users) {
  std::vector<User> all(2);
  all.insert(all.end(), users.begin(), users.end());
  return bbs_builder::user_list(all);
}

Setup board(Bytes config_bytes, Bytes user_list,
            std::string list_path = kListPath) {
  return [=](const TempDir& dir) {
    dir.write("Config.dat", config_bytes);
    dir.write(list_path, user_list);
  };
}

Setup board_with_folder(const std::string& folder) {
  return [=](const TempDir& dir) {
    if (folder != "Config.dat") {
      dir.write("Config.dat", config());
    }
    if (folder != kListPath) {
      dir.write(kListPath, one_user());
    }
    dir.make_dir(folder);
  };
}

Expect console_is(std::string text) {
  return [=](const TempDir&, const RunResult& result) {
    EXPECT_EQ(console_text(kBanner + text), result.console);
  };
}

int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// The report holds the report alone: its title, then its lines, each ending
// in CR LF, with every figure a number.
void expect_whole_report(const std::string& report, const std::string& name) {
  EXPECT_EQ(
      0u, report.rfind(report_bytes("^3System user statistics for ^6≡^4 " +
                                    name + " ^6≡^0\n\n  ^3Number of Users: ^5"),
                       0))
      << report_notation(report);
  EXPECT_EQ(kReportLines, count_of(report, "\r\n"));
  EXPECT_EQ(kReportLines, count_of(report, "\n"));
  EXPECT_EQ(kReportLines, count_of(report, "\r"));
  EXPECT_EQ("\r\n", report.substr(report.size() - 2));
  EXPECT_EQ(std::string::npos, report.find("nan"));
  EXPECT_EQ(std::string::npos, report.find("inf"));
}

// A run that ends with its report, shown with the progress lines of a list
// of `records` whole records and holding each of `lines` (in report
// notation).
Expect report_holds(std::vector<std::string> lines, int records = 3,
                    std::string name = "Test BBS") {
  return [=](const TempDir& dir, const RunResult& result) {
    EXPECT_EQ(
        console_text(kBanner + progress_lines(0, records - 1, records - 1)),
        result.console);
    const std::string report = dir.read(kReport);
    expect_whole_report(report, name);
    for (const std::string& line : lines) {
      EXPECT_NE(std::string::npos, report.find(report_bytes(line)))
          << line << "\nin\n"
          << report_notation(report);
    }
  };
}

// Standard output closed or full: nothing reaches it.
void expect_no_console(const TempDir&, const RunResult& result) {
  EXPECT_EQ("", result.console);
}

// Standard output closed or full: the report is whole and holds nothing of
// the console.
Expect report_alone() {
  return [](const TempDir& dir, const RunResult& result) {
    expect_no_console(dir, result);
    const std::string report = dir.read(kReport);
    expect_whole_report(report, "Test BBS");
    EXPECT_NE(std::string::npos,
              report.find(report_bytes("Number of Users: ^51^0\n")));
    EXPECT_EQ(std::string::npos, report.find("VAVUveve"));
    EXPECT_EQ(std::string::npos, report.find("Processing"));
  };
}

const std::string kConfigNotFound =
    "  Error: Config.dat not found.\n"
    "  This program must be run from the main BBS directory.\n";

std::string list_error(const std::string& path) {
  return "  Error: could not open user list " + path + ".\n";
}

const std::string kDevFullError =
    progress_lines(0, 2, 2) +
    "\n  Error: could not write output file /dev/full.\n";

Bytes no_nul_bytes(Bytes bytes, std::size_t from) {
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
            'N');
  return bytes;
}

Bytes truncated(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// A record whose data directory text is `text`, which may run on through
// the system name's field: the name is then the rest of the text.
Bytes config_with_directory(const std::string& text) {
  Bytes record = bbs_builder::config_record("", "");
  std::copy(text.begin(), text.end(),
            record.begin() + bbsfiles::kDataDirectoryOffset);
  record[bbsfiles::kDataDirectoryOffset + text.size()] = 0;
  return record;
}

// The part of a data directory text that lies in the system name's field.
std::string name_within(const std::string& text) {
  return text.substr(bbsfiles::kSystemNameOffset -
                     bbsfiles::kDataDirectoryOffset);
}

// Folders `depth` deep, each named "sub": DOS form and host form.
std::string nested(int depth, const std::string& separator) {
  std::string path;
  for (int i = 0; i < depth; ++i) {
    path += "sub" + separator;
  }
  return path;
}

// Records of all 0xFF, but with the status byte cleared so that they count.
Bytes counted_ff_records(int count) {
  Bytes list = one_user();
  list.resize(kRecordSize * 2);
  for (int i = 0; i < count; ++i) {
    Bytes record(kRecordSize, 0xFF);
    record[bbsfiles::kStatusFlagsOffset] = 0;
    list.insert(list.end(), record.begin(), record.end());
  }
  return list;
}

// Seeded, so that every run tests the same bytes: 50 records and a partial.
Bytes random_records() {
  std::mt19937 generator(4);
  std::uniform_int_distribution<int> byte(0, 255);
  Bytes list(50 * kRecordSize + 300);
  for (unsigned char& b : list) {
    b = static_cast<unsigned char>(byte(generator));
  }
  return list;
}

Bytes times_online() {
  User nan_user;
  nan_user.time_online = std::numeric_limits<float>::quiet_NaN();
  User plus_infinity;
  plus_infinity.time_online = std::numeric_limits<float>::infinity();
  User minus_infinity;
  minus_infinity.time_online = -std::numeric_limits<float>::infinity();
  User three_hours;
  three_hours.time_online = 3 * 3600.0f;
  return with_users({nan_user, plus_infinity, minus_infinity, three_hours});
}

// Waits until the program has opened its report (made the new file that it
// writes the report to), which it does just before the scan, then appends
// records until the run is over.
Bytes append_records(const TempDir& dir, const std::atomic<bool>& run_over) {
  const std::string list = dir / kListPath;
  const int fd = open(list.c_str(), O_WRONLY | O_APPEND);
  if (fd < 0) {
    ADD_FAILURE() << "cannot open " << list;
    return {};
  }
  while (!run_over &&
         !std::filesystem::exists(dir / ("." + kReport + ".VAVUveve-new"))) {
    std::this_thread::yield();
  }
  User late;
  late.age = 99;
  const bbsfiles::UserRecordBytes record = bbs_builder::user_record(late);
  Bytes appended;
  for (int i = 0; i < kMostAppended && !run_over; ++i) {
    if (write(fd, record.data(), kAppendCut) !=
            static_cast<ssize_t>(kAppendCut) ||
        write(fd, record.data() + kAppendCut, kRecordSize - kAppendCut) !=
            static_cast<ssize_t>(kRecordSize - kAppendCut)) {
      ADD_FAILURE() << "cannot append to " << list;
      break;
    }
    appended.insert(appended.end(), record.begin(), record.end());
  }
  close(fd);
  return appended;
}

// The number after `label` in `text`, or -1.
long number_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) {
    return -1;
  }
  return std::stol(text.substr(at + label.size()));
}

// The run read only whole records, no more than its slots and no fewer than
// the list held at the start, and took in every one of them.
void expect_grown_list_reported(const TempDir& dir, const RunResult& result) {
  const long list_records =
      static_cast<long>(dir.read(kListPath).size() / kRecordSize);
  const std::string report = dir.read(kReport);
  expect_whole_report(report, "Test BBS");
  const long users = number_after(report,
                                  "Number of Users: \x03"
                                  "5");
  EXPECT_GE(users, kGrowingListRecords - 2);
  EXPECT_LE(users, list_records - 2);
  const long shown_total =
      number_after(result.console, "Processing user #0 of ");
  EXPECT_GE(shown_total, users);
  EXPECT_EQ(
      console_text(kBanner + progress_lines(0, static_cast<int>(users) + 1,
                                            static_cast<int>(shown_total))),
      result.console);
}

const Case kCases[] = {
    {"ConfigIsAFolder", board_with_folder("Config.dat"), kReport, 1,
     console_is(kConfigNotFound)},
    {"UserListIsAFolder", board_with_folder(kListPath), kReport, 1,
     console_is(list_error("DATA\\USER.LST"))},
    {"UserListUnreadable", board(config(), one_user()), kReport, 1,
     console_is(list_error("DATA\\USER.LST")), Stdout::kCaptured,
     [](const TempDir& dir) {
       ASSERT_EQ(0, chmod((dir / kListPath).c_str(), 0));
     },
     true},
    {"ConfigOfNoBytes", board({}, one_user(), "USER.LST"), kReport, 0,
     report_holds({"^3System user statistics for ^6≡^4  ^6≡^0\n",
                   "Number of Users: ^51^0\n"},
                  3, "")},
    {"ConfigOf5000Bytes", board(truncated(config(), 5000), one_user()), kReport,
     0, report_holds({"Number of Users: ^51^0\n"})},
    {"DataDirectoryWithoutNul",
     board(no_nul_bytes(config(), bbsfiles::kDataDirectoryOffset), one_user()),
     kReport, 1,
     console_is(list_error(std::string(bbsfiles::kConfigRecordSize -
                                           bbsfiles::kDataDirectoryOffset,
                                       'N') +
                           "USER.LST"))},
    {"SystemNameWithoutNul",
     board(no_nul_bytes(config(), bbsfiles::kSystemNameOffset), one_user()),
     kReport, 0,
     report_holds(
         {"Number of Users: ^51^0\n"}, 3,
         std::string(bbsfiles::kConfigRecordSize - bbsfiles::kSystemNameOffset,
                     'N'))},
    {"DataDirectoryOf1040BytesThatExists",
     board(config_with_directory(nested(260, "\\")), one_user(),
           nested(260, "/") + "USER.LST"),
     kReport, 0,
     report_holds({"Number of Users: ^51^0\n"}, 3,
                  name_within(nested(260, "\\")))},
    {"DataDirectoryNameOf1000Bytes",
     board(config_with_directory(std::string(1000, 'D') + "\\"), one_user()),
     kReport, 1, console_is(list_error(std::string(1000, 'D') + "\\USER.LST"))},
    {"ReportNameOf5000Bytes", board(config(), one_user()),
     std::string(5000, 'r'), 1,
     console_is("  Error: could not open output file " +
                std::string(5000, 'r') + ".\n")},
    {"RecordsOfAllFF", board(config(), Bytes(5 * kRecordSize, 0xFF)), kReport,
     0, report_holds({"Number of Users: ^50^0\n"}, 5)},
    {"RecordsOfAllFFThatCount", board(config(), counted_ff_records(3)), kReport,
     0,
     // Age 255, speed 65535 at 80%, NaN online time as 0, the date text
     // (nine bytes with no NUL) as 1970-01-01.
     report_holds({"Number of Users: ^53^0\n", "Age: ^2255^0/^5255^0/^7255^0\n",
                   "Time Online: ^20^0/^50^0/^70^0 hours\n",
                   "Modem Speed: ^252428^0/^552428^0/^752428^0\n"},
                  5)},
    {"RecordsOfRandomBytes", board(config(), random_records()), kReport, 0,
     [](const TempDir& dir, const RunResult& result) {
       EXPECT_EQ(console_text(kBanner + progress_lines(0, 49, 48)),
                 result.console);
       expect_whole_report(dir.read(kReport), "Test BBS");
     }},
    {"TimeOnlineNanAndInfinities", board(config(), times_online()), kReport, 0,
     // 3 hours over four users average 0.75: only the finite one counts.
     report_holds(
         {"Number of Users: ^54^0\n", "Time Online: ^20^0/^51^0/^73^0 hours\n"},
         6)},
    {"UserListGrowsDuringTheRun",
     board(config(),
           bbs_builder::user_list(std::vector<User>(kGrowingListRecords))),
     kReport, 0, expect_grown_list_reported, Stdout::kCaptured, nullptr, false,
     append_records},
    {"ReportToDevFull", board(config(), one_user()), "/dev/full", 255,
     console_is(kDevFullError)},
    {"StdoutClosed", board(config(), one_user()), kReport, 0, report_alone(),
     Stdout::kClosed},
    {"StdoutFull", board(config(), one_user()), kReport, 0, report_alone(),
     Stdout::kFull},
    {"StdoutClosedAndReportToDevFull", board(config(), one_user()), "/dev/full",
     255, expect_no_console, Stdout::kClosed},
    {"StdoutFullAndReportToDevFull", board(config(), one_user()), "/dev/full",
     255, expect_no_console, Stdout::kFull},
};

class BadInput : public testing::TestWithParam<Case> {};

TEST_P(BadInput, EndsWithItsStatusAndLeavesTheInputsAlone) {
  const Case& c = GetParam();
  if (c.needs_non_root && geteuid() == 0) {
    GTEST_SKIP() << "root can read any file";
  }
  TempDir dir;
  c.setup(dir);
  auto expected_files = dir.snapshot();
  if (c.before_run) {
    c.before_run(dir);
  }

  std::atomic<bool> run_over{false};
  Bytes appended;
  std::thread writer;
  if (c.writer) {
    writer = std::thread([&] { appended = c.writer(dir, run_over); });
  }
  RunOptions options;
  options.stdout_mode = c.stdout_mode;
  const RunResult result = run_app(dir.path(), {c.report_name}, options);
  run_over = true;
  if (writer.joinable()) {
    writer.join();
  }
  dir.allow_all();

  EXPECT_EQ(c.exit_status, result.exit_status);
  c.expect(dir, result);
  for (auto& [name, bytes] : expected_files) {
    if (name == kListPath) {
      bytes.append(appended.begin(), appended.end());
    }
  }
  auto files = dir.snapshot();
  if (c.exit_status == 0) {
    // The report is the one file a successful run adds.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const auto& file) {
                                 return file.first == c.report_name;
                               }),
                files.end());
  }
  EXPECT_TRUE(expected_files == files)
      << "the run changed, added or removed a file";
}

INSTANTIATE_TEST_SUITE_P(Matrix, BadInput, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
}  // namespace e2e
