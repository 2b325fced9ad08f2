// The program of another build of the same sources (VAVUVEVE_TWIN_BUILD:
// CI's plain stage points the build with every fast path plain at the normal
// one) against the program this suite was built with, byte for byte, on the
// suite's boards in every form and zone: a fast path and its plain twin must
// write the same report, console text and exit status.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "e2e/e2e_support.h"

namespace e2e {
namespace {

using bbs_builder::User;

// One board: how it is made in a folder, the folder below it that a run
// starts in, the report's name as the run is given it and where the file
// lands below the board's folder, and the folder that stands for drive C:
// (VAVUVEVE_DRIVE_C; empty: unset).
struct Board {
  std::string name;
  bool (*make)(const TempDir& dir);  // false when that failed
  std::string start_folder;
  std::string report_argument;
  std::string report_file;
  std::string drive_c;
};

// Names the board in CTest's list and in failures, in place of its bytes.
void PrintTo(const Board& board, std::ostream* out) {
  *out << board.name;
}

bool sample(const TempDir& dir) {
  return make_sample_board(dir.path());
}

bool realistic(const TempDir& dir) {
  return make_sample_board_with(dir.path(), {"--realistic", "3000"});
}

bool worst(const TempDir& dir) {
  return make_sample_board(dir.path(), 3000);
}

bool dos(const TempDir& dir) {
  return make_sample_board_with(dir.path(), {"--dos"});
}

// Writes Config.dat and a user list of `users` behind the two slots that
// never count.
bool odd_board(const TempDir& dir, std::vector<User> users) {
  users.insert(users.begin(), 2, User{});
  dir.write("Config.dat", bbs_builder::config_record(
                              "DATA\\", "Zwillinge \xF0 M\x81hle & Co"));
  dir.write("DATA/USER.LST", bbs_builder::user_list(users));
  return true;
}

// A user who called last at `last_logon_time`, `seconds_online` in all.
User caller(const std::string& first_logon_date,
            std::uint32_t last_logon_time = 1796083200,
            float seconds_online = 7200.0f) {
  User user;
  user.first_logon_date = first_logon_date;
  user.last_logon_time = last_logon_time;
  user.time_online = seconds_online;
  user.logons = 40;
  user.upload_kb = 5000;
  user.download_kb = 800;
  return user;
}

// First-logon dates of every kind, a group to a line.
const char* const kDates[] = {
    // runs of the same text, and texts a byte apart
    "01/15/95", "01/15/95", "01/15/95", "01/16/95", "02/15/95", "01/15/96",
    // both centuries of the two-digit window, its edges, past 2038
    "12/31/68", "01/01/69", "12/31/99", "01/01/00", "01/19/38",
    // leap days, and days that are no date
    "02/29/96", "02/29/00", "02/29/97", "02/30/95", "13/01/95", "00/10/95",
    "99/99/99", "00/00/00",
    // the days the zones change their clocks: Berlin, New York, Lord Howe
    // (half an hour)
    "03/29/26", "10/25/26", "03/08/26", "11/01/26", "10/04/26", "04/05/26",
    // texts strtol() reads in its own way
    " 1/ 5/95", "+1/+5/+5", "-1/05/95", "1a/15/9x", "01-15-95", "12345678",
    // too short or too long to be one, empty, high bytes
    "01/15/9", "01/15/950", "", "\xFF\xFE\xFD\xFC\xFB\xFA", "ab/cd/ef",
    // and the run of the first text again
    "01/15/95", "01/15/95"};

bool dates_of_every_kind(const TempDir& dir) {
  std::vector<User> users;
  for (const char* date : kDates) {
    users.push_back(caller(date));
  }
  return odd_board(dir, users);
}

// The modem speeds a user's figures leave out (38400, 57600) beside one they
// count.
bool speeds(const TempDir& dir) {
  std::vector<User> users;
  for (const int speed : {9600, 38400, 57600, 9600, 2400, 57600}) {
    User user = caller("06/01/98");
    user.modem_speed = static_cast<std::uint16_t>(speed);
    users.push_back(user);
  }
  return odd_board(dir, users);
}

// Time online that is no number, or infinite either way, beside the largest
// and a negative one; last calls at the clock's edges.
bool non_finite_time_online(const TempDir& dir) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  return odd_board(
      dir, {caller("03/03/93", 0, std::numeric_limits<float>::quiet_NaN()),
            caller("03/03/93", 1, kInfinity),
            caller("03/03/93", 0x7FFFFFFF, -kInfinity),
            caller("03/03/93", 0xFFFFFFFF, std::numeric_limits<float>::max()),
            caller("03/03/93", 1796083200, -3600.0f)});
}

bool empty_list(const TempDir& dir) {
  dir.write("Config.dat", bbs_builder::config_record("DATA\\", "Empty BBS"));
  dir.write("DATA/USER.LST", "");
  return true;
}

// A list that ends part way into its last record.
bool cut_list(const TempDir& dir) {
  odd_board(dir, {caller("07/07/97"), caller("08/08/98"), caller("09/09/99")});
  const std::string list = dir.read("DATA/USER.LST");
  dir.write("DATA/USER.LST", list.substr(0, list.size() - 100));
  return true;
}

const Board kBoards[] = {
    {"sample", sample, ".", "REPORT", "REPORT", ""},
    {"realistic", realistic, ".", "REPORT", "REPORT", ""},
    {"worst", worst, ".", "REPORT", "REPORT", ""},
    {"dos", dos, "C/BBS", "C:\\BBS\\GFILES\\STATS.ANS",
     "C/BBS/GFILES/STATS.ANS", "C"},
    {"dates", dates_of_every_kind, ".", "REPORT", "REPORT", ""},
    {"speeds", speeds, ".", "REPORT", "REPORT", ""},
    {"non_finite", non_finite_time_online, ".", "REPORT", "REPORT", ""},
    {"empty", empty_list, ".", "REPORT", "REPORT", ""},
    {"cut", cut_list, ".", "REPORT", "REPORT", ""},
};

// What a run left: its exit status, console, errors and report.
struct Outcome {
  int exit_status = -1;
  std::string console;
  std::string errors;
  std::string report;
};

// Where two texts part, with a little of each from there; empty when they
// are the same. (A long console or report would bury the place in the whole
// texts.)
std::string first_difference(const std::string& ours,
                             const std::string& twins) {
  if (ours == twins) {
    return "";
  }
  std::size_t at = 0;
  while (at < ours.size() && at < twins.size() && ours[at] == twins[at]) {
    ++at;
  }
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "sizes " + std::to_string(ours.size()) + " and " +
         std::to_string(twins.size()) + ", first different byte at " +
         std::to_string(at) +
         "\nthis build: " + testing::PrintToString(ours.substr(from, 120)) +
         "\ntwin:       " + testing::PrintToString(twins.substr(from, 120));
}

Outcome run_once(const TempDir& dir, const Board& board,
                 const std::vector<std::string>& args,
                 const RunOptions& options) {
  const std::string report = dir / board.report_file;
  std::remove(report.c_str());
  const RunResult run = run_app(dir / board.start_folder, args, options);
  return {run.exit_status, run.console, run.errors, read_file(report)};
}

// Both programs' outcomes of the same arguments, run within one second of
// the clock, so that both take the same time as now; a pair that the second
// turns over in is run again.
struct Pair {
  Outcome this_build;
  Outcome twin;
  bool same_second = false;
};

Pair run_pair(const TempDir& dir, const Board& board,
              const std::vector<std::string>& args, RunOptions options) {
  constexpr int kAttempts = 10;
  Pair pair;
  for (int attempt = 0; attempt < kAttempts && !pair.same_second; ++attempt) {
    const std::time_t before = std::time(nullptr);
    options.this_build = true;
    pair.this_build = run_once(dir, board, args, options);
    options.this_build = false;
    pair.twin = run_once(dir, board, args, options);
    pair.same_second = std::time(nullptr) == before;
  }
  return pair;
}

const char* const kZones[] = {"", "UTC", "Europe/Berlin", "America/New_York",
                              "Australia/Lord_Howe"};
const char* const kForms[] = {"bbs", "ansi", "html", "text", "ans", "json"};

class Twins : public ::testing::TestWithParam<Board> {};

TEST_P(Twins, WriteTheSameBytesInEveryFormAndZone) {
  const char* twin = std::getenv("VAVUVEVE_APP");
  ASSERT_TRUE(twin != nullptr && *twin != '\0')
      << "VAVUVEVE_APP names no other program to compare with";
  const Board& board = GetParam();
  TempDir dir;
  ASSERT_TRUE(board.make(dir)) << board.name;
  RunOptions options;
  if (!board.drive_c.empty()) {
    options.environment = {{"VAVUVEVE_DRIVE_C", dir / board.drive_c}};
  }
  for (const char* zone : kZones) {
    options.tz = zone;
    for (const char* form : kForms) {
      for (const bool charts : {false, true}) {
        SCOPED_TRACE(std::string("TZ=") + (*zone ? zone : "(unset)") +
                     " --format=" + form + (charts ? " --charts" : ""));
        std::vector<std::string> args = {std::string("--format=") + form};
        if (charts) {
          args.push_back("--charts");
        }
        args.push_back(board.report_argument);
        const Pair pair = run_pair(dir, board, args, options);
        ASSERT_TRUE(pair.same_second)
            << "no pair of runs fell within one second";
        EXPECT_EQ(pair.this_build.exit_status, pair.twin.exit_status);
        EXPECT_EQ("",
                  first_difference(pair.this_build.console, pair.twin.console))
            << "the console";
        EXPECT_EQ("",
                  first_difference(pair.this_build.errors, pair.twin.errors))
            << "standard error";
        EXPECT_EQ("",
                  first_difference(pair.this_build.report, pair.twin.report))
            << "the report";
        // Every board here makes a report: a pair that both failed alike
        // would compare nothing.
        EXPECT_EQ(0, pair.this_build.exit_status) << pair.this_build.errors;
        EXPECT_FALSE(pair.this_build.report.empty());
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, Twins, ::testing::ValuesIn(kBoards),
                         [](const ::testing::TestParamInfo<Board>& test) {
                           return test.param.name;
                         });

}  // namespace
}  // namespace e2e
