// --check on boards built from the record layouts: the odd records planted at
// known slots found with their problems, the records kept out counted, the
// text and the JSON agreeing, and what it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace e2e {
namespace {

using bbs_builder::User;

// 1995-06-01 00:00:00 UTC.
constexpr std::uint32_t kJune1995 = 801964800;

// The baseline record, which passes as neither odd nor kept out. Tests change single fields of it,
// so a reported problem comes from the changed field. The speed matters too: 38400 or 57600 here
// would keep each copy out of the check.
User usual_user() {
  User user;
  user.first_logon_date = "01/15/95";
  user.last_logon_time = kJune1995;
  user.time_online = 3600.0f;
  user.age = 30;
  user.modem_speed = 14400;
  return user;
}

// The folder named inside Config.dat and the one USER.LST is written to must agree, or the run
// would not find the user list. Slot numbers in the output are indexes into users.
void write_board(const TempDir& dir, const std::vector<User>& users) {
  dir.write("Config.dat", bbs_builder::config_record("DATA\\", "Odd BBS"));
  dir.write("DATA/USER.LST", bbs_builder::user_list(users));
}

// Slots 0 and 1, which never count, are blank (and would be odd); the odd
// records stand at slots 3, 5 and 9, and slots 6 to 8 are kept out, odd or
// not.
std::vector<User> planted_users() {
  // Slots 2 and 4 stay usual and must not appear in the output. Slots 0 and 1 are replaced below
  // by blank records.
  std::vector<User> users(10, usual_user());
  users[0] = User{};
  users[1] = User{};
  users[1].age = 0;
  // Neither month 13 nor day 40 exists. With the age below, this slot has two problems, which
  // shows that they share one line in a fixed order, the date before the age.
  users[3].first_logon_date = "13/40/94";
  users[3].age = 255;
  // NaN compares false with every number, so a plain range test such as "below 0 or above a limit"
  // would let it through.
  users[5].time_online = std::numeric_limits<float>::quiet_NaN();
  users[5].modem_speed = 0;
  // The age of 0 set next would be reported in a counted slot. Here the flags take the record out
  // first, so it only adds to the kept-out count.
  users[6].status_flags = 1;
  users[6].age = 0;
  users[7].modem_speed = 38400;
  users[8].modem_speed = 57600;
  // The same date as slot 9, which is reported for it. Slot 8 is not, because its speed keeps it
  // out.
  users[8].first_logon_date = "12/31/77";
  users[9].first_logon_date = "12/31/77";
  // The largest 32-bit value, 4294967295 seconds after 1970, is 2106-02-07 06:28:15 UTC. The text
  // shows it to the minute.
  users[9].last_logon_time = std::numeric_limits<std::uint32_t>::max();
  return users;
}

// Slots come in ascending order, with the problems of one record joined by "; ". Slots 6, 7 and 8
// give one kept-out record each, and the blank slots 0 and 1 are in neither part. Changing
// planted_users() means changing this text and kPlantedJson together.
const std::string kPlantedText =
    "slot 3: first logon 13/40/94 is no date; age 255 over 120\n"
    "slot 5: time online nan is not a number; modem speed 0\n"
    "slot 9: first logon 12/31/77 is before 1978; last call 2106-02-07 06:28 "
    "UTC is in the future\n"
    "kept out: 1 record with status flags, 1 record at 38400 bits/s, 1 record "
    "at 57600 bits/s\n";

// Compared byte for byte, so key order and indentation count as well as the values.
const std::string kPlantedJson =
    "{\n"
    "  \"odd_records\": [\n"
    "    {\n"
    "      \"slot\": 3,\n"
    "      \"problems\": [\n"
    "        \"first logon 13/40/94 is no date\",\n"
    "        \"age 255 over 120\"\n"
    "      ]\n"
    "    },\n"
    "    {\n"
    "      \"slot\": 5,\n"
    "      \"problems\": [\n"
    "        \"time online nan is not a number\",\n"
    "        \"modem speed 0\"\n"
    "      ]\n"
    "    },\n"
    "    {\n"
    "      \"slot\": 9,\n"
    "      \"problems\": [\n"
    "        \"first logon 12/31/77 is before 1978\",\n"
    "        \"last call 2106-02-07 06:28 UTC is in the future\"\n"
    "      ]\n"
    "    }\n"
    "  ],\n"
    "  \"odd_count\": 3,\n"
    "  \"kept_out\": {\n"
    "    \"status_flags\": 1,\n"
    "    \"speed_38400\": 1,\n"
    "    \"speed_57600\": 1\n"
    "  }\n"
    "}\n";

TEST(Check, ListsThePlantedRecordsByTheirSlotsAndEndsWithStatus3) {
  TempDir dir;
  write_board(dir, planted_users());
  const auto before = dir.snapshot();
  const RunResult result = run_app(dir.path(), {"--check"});
  EXPECT_EQ(3, result.exit_status);
  EXPECT_EQ(kPlantedText, result.console);
  // Ten records: the progress line counts slots 0 to 9 of 9.
  EXPECT_EQ(console_text(kBanner) + progress_lines(0, 9, 9) +
                console_text("VAVUveve: 3 user records cannot be right\n"),
            result.errors);
  EXPECT_EQ(before, dir.snapshot());  // no file written
}

// With -q the banner and the progress line go, but the closing count stays, and so does the exit
// status.
TEST(Check, QuietLeavesTheCountOfOddRecordsOnStandardError) {
  TempDir dir;
  write_board(dir, planted_users());
  const RunResult result = run_app(dir.path(), {"-q", "--check"});
  EXPECT_EQ(3, result.exit_status);
  EXPECT_EQ(kPlantedText, result.console);
  EXPECT_EQ(console_text("VAVUveve: 3 user records cannot be right\n"),
            result.errors);
}

TEST(Check, ACleanBoardEndsWithStatus0) {
  TempDir dir;
  std::vector<User> users(6, usual_user());
  // A flag value other than the 1 planted in slot 6 also keeps a record out. Kept-out records
  // alone leave the status at 0.
  users[4].status_flags = 2;
  write_board(dir, users);
  const RunResult result = run_app(dir.path(), {"-q", "--check"});
  EXPECT_EQ(0, result.exit_status);
  EXPECT_EQ(
      "no odd records\n"
      "kept out: 1 record with status flags, 0 records at 38400 bits/s, 0 "
      "records at 57600 bits/s\n",
      result.console);
  // With nothing odd there is no closing count either, so a quiet run is silent on standard error.
  EXPECT_EQ("", result.errors);
  const RunResult json =
      run_app(dir.path(), {"-q", "--check", "--format=json"});
  EXPECT_EQ(0, json.exit_status);
  EXPECT_EQ(
      "{\n"
      "  \"odd_records\": [],\n"
      "  \"odd_count\": 0,\n"
      "  \"kept_out\": {\n"
      "    \"status_flags\": 1,\n"
      "    \"speed_38400\": 0,\n"
      "    \"speed_57600\": 0\n"
      "  }\n"
      "}\n",
      json.console);
}

// The JSON holds against the schema the install puts beside the others,
// and says what the text says, record for record.
TEST(Check, TheJsonHoldsToItsSchemaAndAgreesWithTheText) {
  TempDir dir;
  write_board(dir, planted_users());
  const RunResult json =
      run_app(dir.path(), {"-q", "--check", "--format=json"});
  EXPECT_EQ(3, json.exit_status);
  EXPECT_EQ(kPlantedJson, json.console);
  EXPECT_EQ(console_text("VAVUveve: 3 user records cannot be right\n"),
            json.errors);
  const RunResult text = run_app(dir.path(), {"-q", "--check"});
  // The script reads the schema, this JSON and the text as its three arguments. It rebuilds each
  // text line from the JSON, joining problems with "; ", and compares them in order.
  dir.write("check.json", json.console);
  // The script expects the kept-out line right after the odd records and with the singular
  // "record" three times. That holds because the planted board has few odd records and exactly one
  // kept out for each reason.
  dir.write("check.txt", text.console);
  // Its exit status 77 when python3-jsonschema is missing.
  const int status =
      python_status(dir,
                    "import json, sys\n"
                    "try:\n"
                    "    import jsonschema\n"
                    "except ImportError:\n"
                    "    sys.exit(77)\n"
                    "with open(sys.argv[1]) as f:\n"
                    "    schema = json.load(f)\n"
                    "with open(sys.argv[2]) as f:\n"
                    "    found = json.load(f)\n"
                    "jsonschema.validate(found, schema)\n"
                    "lines = ['slot %d: %s' % (r['slot'],\n"
                    "         '; '.join(r['problems']))\n"
                    "         for r in found['odd_records']]\n"
                    "assert found['odd_count'] == len(lines)\n"
                    "with open(sys.argv[3]) as f:\n"
                    "    shown = f.read().split('\\n')\n"
                    "assert shown[:len(lines)] == lines, shown\n"
                    "k = found['kept_out']\n"
                    "assert shown[len(lines)] == ('kept out: "
                    "%d record with status flags, %d record "
                    "at 38400 bits/s, %d record at 57600 "
                    "bits/s' % (k['status_flags'], "
                    "k['speed_38400'], k['speed_57600']))\n",
                    "'" + std::string(CHECK_SCHEMA_PATH) + "' '" +
                        dir / "check.json" + "' '" + dir / "check.txt" + "'");
  // Under CI a missing module is not skipped: 77 falls through to the check below and fails the
  // test.
  if (status == 77 && !under_ci()) {
    GTEST_SKIP() << "python3-jsonschema is not installed";
  }
  EXPECT_EQ(0, status);
}

TEST(Check, MoreThanAHundredOddRecordsShowAHundredLinesAndTheRest) {
  TempDir dir;
  // The first two slots never count, so 132 records give 130 odd ones, at slots 2 to 131.
  std::vector<User> users(2 + 130, usual_user());
  for (std::size_t slot = 2; slot < users.size(); ++slot) {
    users[slot].age = 0;
  }
  write_board(dir, users);
  const RunResult result = run_app(dir.path(), {"-q", "--check"});
  EXPECT_EQ(3, result.exit_status);
  std::string expected;
  // The text stops after 100 records, slots 2 to 101, which leaves 130 - 100 = 30 for the line
  // that follows.
  for (int slot = 2; slot < 102; ++slot) {
    expected += "slot " + std::to_string(slot) + ": age 0\n";
  }
  expected +=
      "and 30 records more (--format=json lists them all)\n"
      "kept out: 0 records with status flags, 0 records at 38400 bits/s, 0 "
      "records at 57600 bits/s\n";
  EXPECT_EQ(expected, result.console);
  EXPECT_EQ(console_text("VAVUveve: 130 user records cannot be right\n"),
            result.errors);
  const RunResult json =
      run_app(dir.path(), {"-q", "--check", "--format=json"});
  // The JSON is not cut at 100: the last slot is there. The comma in the pattern ends the number,
  // so a longer one starting with 131 would not match.
  EXPECT_NE(std::string::npos, json.console.find("\"slot\": 131,"));
  EXPECT_NE(std::string::npos, json.console.find("\"odd_count\": 130,"));
}

TEST(Check, TakesTheFolderOfDashC) {
  TempDir dir;
  std::vector<User> users = planted_users();
  // The run starts in the parent folder, which has no Config.dat of its own, so the listing can
  // only come from bbs. The DATA folder is likewise found beneath bbs.
  dir.write("bbs/Config.dat", bbs_builder::config_record("DATA\\", "Odd BBS"));
  dir.write("bbs/DATA/USER.LST", bbs_builder::user_list(users));
  const RunResult result = run_app(dir.path(), {"-q", "-C", "bbs", "--check"});
  EXPECT_EQ(3, result.exit_status);
  EXPECT_EQ(kPlantedText, result.console);
}

// Status 1 means the check could not run, as against 3 for odd records found. The message must
// open standard error, but more text may follow it.
TEST(Check, CannotStartWithoutConfigDat) {
  TempDir dir;
  const RunResult result = run_app(dir.path(), {"--check"});
  EXPECT_EQ(1, result.exit_status);
  EXPECT_EQ("", result.console);
  EXPECT_EQ(0u, result.errors.find(console_text(
                    kBanner + "  Error: Config.dat not found.\n"
                              "  This program must be run from the main BBS "
                              "directory.\n")))
      << result.errors;
}

TEST(Check, WhatWritesAFileIsRefusedWithTheUsage) {
  TempDir dir;
  // The board is complete, so a refusal can only come from the arguments.
  write_board(dir, planted_users());
  // The problem is given without its full stop, because it is expected twice: in the error line,
  // where a stop is added, and in the closing line without one.
  struct Case {
    std::vector<std::string> arguments;
    std::string problem;
  };
  // The cases cover --check both before and after the other option, and "-" is refused like a file
  // name.
  const Case cases[] = {
      {{"--check", "STATS.ANS"},
       "--check writes nothing but standard output, so takes no report name"},
      {{"--check", "-"},
       "--check writes nothing but standard output, so takes no report name"},
      {{"--check", "-o", "text:out.txt"},
       "--check writes nothing but standard output, so takes no --output"},
      {{"--history=out.txt", "--check"},
       "--check writes nothing but standard output, so takes no --history"},
      {{"--check", "--view", "v.ans"},
       "--check reads the user list, so takes no --view"},
      {{"--check", "--format=html"}, "--check lists in text or json, not html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    // Taken anew for each case, so a file left by one case would not fail the later ones too.
    const auto before = dir.snapshot();
    const RunResult result = run_app(dir.path(), c.arguments);
    EXPECT_EQ(1, result.exit_status);
    EXPECT_EQ("", result.console);
    EXPECT_EQ(console_text(kBanner + "  Error: " + c.problem +
                           ".\n  Usage: VAVUveve <output-filename>\n"
                           "VAVUveve: " +
                           c.problem + "\n"),
              result.errors);
    EXPECT_EQ(before, dir.snapshot());
  }
}

}  // namespace
}  // namespace e2e
