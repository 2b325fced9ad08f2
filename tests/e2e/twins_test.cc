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

// Writes Config.dat, the board's name with high bytes and characters HTML
// escapes, and a user list of `users` behind the two slots that never count.
bool odd_board(const TempDir& dir, std::vector<User> users) {
  users.insert(users.begin(), 2, User{});
  dir.write("Config.dat", bbs_builder::config_record(
                              "DATA\\", "Zwillinge <\xF0> M\x81hle & Co"));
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

// Runs one program in `folder` and takes what it left; `report` is the
// report's file, which the run must write afresh, or empty for none.
Outcome run_once(const std::string& folder, const std::string& report,
                 const std::vector<std::string>& args,
                 const RunOptions& options) {
  if (!report.empty()) {
    std::remove(report.c_str());
  }
  const RunResult run = run_app(folder, args, options);
  return {run.exit_status, run.console, run.errors,
          report.empty() ? "" : read_file(report)};
}

// Both programs' outcomes of the same arguments, run within one second of
// the clock, so that both take the same time as now; a pair that the second
// turns over in is run again.
struct Pair {
  Outcome this_build;
  Outcome twin;
  bool same_second = false;
};

Pair run_pair(const std::string& folder, const std::string& report,
              const std::vector<std::string>& args, RunOptions options) {
  constexpr int kAttempts = 10;
  Pair pair;
  for (int attempt = 0; attempt < kAttempts && !pair.same_second; ++attempt) {
    const std::time_t before = std::time(nullptr);
    options.this_build = true;
    pair.this_build = run_once(folder, report, args, options);
    options.this_build = false;
    pair.twin = run_once(folder, report, args, options);
    pair.same_second = std::time(nullptr) == before;
  }
  return pair;
}

// The pair's two outcomes the same bytes, and a run that did its work: a
// pair that both failed alike would compare nothing. `output` is what the
// run must have put out (the report, or standard output); null: perhaps
// nothing.
void expect_the_same(const Pair& pair,
                     const std::string Outcome::*output = &Outcome::report) {
  ASSERT_TRUE(pair.same_second) << "no pair of runs fell within one second";
  EXPECT_EQ(pair.this_build.exit_status, pair.twin.exit_status);
  EXPECT_EQ("", first_difference(pair.this_build.console, pair.twin.console))
      << "standard output";
  EXPECT_EQ("", first_difference(pair.this_build.errors, pair.twin.errors))
      << "standard error";
  EXPECT_EQ("", first_difference(pair.this_build.report, pair.twin.report))
      << "the report";
  EXPECT_EQ(0, pair.this_build.exit_status) << pair.this_build.errors;
  if (output != nullptr) {
    EXPECT_FALSE((pair.this_build.*output).empty());
  }
}

bool twin_named() {
  const char* twin = std::getenv("VAVUVEVE_APP");
  return twin != nullptr && *twin != '\0';
}

// TZ unset, the zones of the suite, a zone file named by its path (as a
// zone-file reader would take it) and a rule string, which no file serves.
const char* const kZones[] = {"",
                              "UTC",
                              "Europe/Berlin",
                              "America/New_York",
                              "Australia/Lord_Howe",
                              ":/usr/share/zoneinfo/Europe/Berlin",
                              "EST5EDT,M3.2.0,M11.1.0"};
const char* const kForms[] = {"bbs", "ansi", "html", "text",
                              "ans", "json", "prom"};

std::string zone_shown(const std::string& zone) {
  return zone.empty() ? "TZ unset" : "TZ=" + zone;
}

class Twins : public ::testing::TestWithParam<Board> {};

TEST_P(Twins, WriteTheSameBytesInEveryFormAndZone) {
  ASSERT_TRUE(twin_named())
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
        for (const bool to_standard_output : {false, true}) {
          std::vector<std::string> args = {std::string("--format=") + form};
          if (charts) {
            args.push_back("--charts");
          }
          // Standard output a file, as a nightly job's "> FILE" makes it:
          // the console's text then goes to standard error, which the test
          // reads only at the end.
          args.push_back(to_standard_output ? "-" : board.report_argument);
          options.stdout_mode =
              to_standard_output ? Stdout::kFile : Stdout::kCaptured;
          options.stdout_file = dir / "STDOUT";
          SCOPED_TRACE(zone_shown(zone) + " " + testing::PrintToString(args));
          expect_the_same(run_pair(dir / board.start_folder,
                                   to_standard_output ? options.stdout_file
                                                      : dir / board.report_file,
                                   args, options));
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, Twins, ::testing::ValuesIn(kBoards),
                         [](const ::testing::TestParamInfo<Board>& test) {
                           return test.param.name;
                         });

// ANSI art as drawing programs save it: every SGR attribute and colour, the
// bright ones and the backgrounds among them, the cursor moved on, sequences
// that are dropped, one cut short, a line wider than the screen, and a SAUCE
// record with a comment block.
std::string ansi_art() {
  std::string art =
      "\x1b[0;1;5;7;31;42mA\x1b[22;25;27;39;49mB\x1b[90;100mC\x1b[97;107mD"
      "\x1b[m\x1b[3Cgap\x1b[2J\x1b[1;1H\x1b[?25l\r\n";
  art += std::string(200, '\xDB') + "\r\n\x1b[34;4";
  std::string record(128, ' ');
  record.replace(0, 7, "SAUCE00");
  record.replace(7, 8, "Zwilling");
  record[104] = '\x01';  // one comment line
  return art + "\x1A" + "COMNT" + std::string(64, 'c') + record;
}

// Every byte value between colour codes, stray and cut-short codes, lone CRs
// and tabs.
std::string every_byte() {
  std::string text;
  for (int digit = 0; digit < 10; ++digit) {
    text += "\x03" + std::to_string(digit) + "digit ";
  }
  for (int byte = 0; byte < 256; ++byte) {
    text += static_cast<char>(byte);
  }
  return text + "\r\n\x03x stray\x03\ttab\rlone CR\n\x03";
}

// The folder's bbs report, over and over: more than any one read takes.
std::string long_report(const TempDir& dir) {
  const std::string report = dir.read("STATS.ANS");
  std::string text;
  while (text.size() < 1100000) {
    text += report;
  }
  return text;
}

TEST(Twins, ViewTheSameBytesInEveryForm) {
  ASSERT_TRUE(twin_named())
      << "VAVUVEVE_APP names no other program to compare with";
  TempDir dir;
  ASSERT_TRUE(make_sample_board(dir.path()));
  RunOptions options;
  options.this_build = true;
  ASSERT_EQ(0, run_app(dir.path(), {"STATS.ANS"}, options).exit_status);
  dir.write("ART.ANS", ansi_art());
  dir.write("BYTES.ANS", every_byte());
  dir.write("LONG.ANS", long_report(dir));
  dir.write("EMPTY.ANS", "");
  const std::vector<std::vector<std::string>> ways = {
      {}, {"--colors=0:15,2:1,7:4"}, {"--no-sauce"}};
  for (const char* file :
       {"STATS.ANS", "ART.ANS", "BYTES.ANS", "LONG.ANS", "EMPTY.ANS"}) {
    for (const char* form : {"bbs", "ansi", "html", "text", "ans"}) {
      for (const std::vector<std::string>& way : ways) {
        for (const bool from_standard_input : {false, true}) {
          std::vector<std::string> args = {"--view",
                                           from_standard_input ? "-" : file,
                                           std::string("--format=") + form};
          args.insert(args.end(), way.begin(), way.end());
          options.stdin_file = from_standard_input ? dir / file : "";
          SCOPED_TRACE(std::string(file) + " " + testing::PrintToString(args));
          // An empty file may show as nothing.
          expect_the_same(
              run_pair(dir.path(), "", args, options),
              std::string(file) == "EMPTY.ANS" ? nullptr : &Outcome::console);
        }
      }
    }
  }
}

}  // namespace
}  // namespace e2e
