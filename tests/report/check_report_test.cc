// What --check writes: its lines of text and its JSON.
#include "report/check_report.h"

#include <gtest/gtest.h>

#include <string>

namespace report {
namespace {

CheckFindings two_odd() {
  CheckFindings found;
  found.odd = {{17, {"first logon 13/40/94 is no date", "age 255 over 120"}},
               {40, {"modem speed 0"}}};
  found.kept_out = {3, 1, 0};
  return found;
}

TEST(CheckText, ALineForEachOddRecordThenTheRecordsKeptOut) {
  EXPECT_EQ(
      "slot 17: first logon 13/40/94 is no date; age 255 over 120\n"
      "slot 40: modem speed 0\n"
      "kept out: 3 records with status flags, 1 record at 38400 bits/s, "
      "0 records at 57600 bits/s\n",
      check_text(two_odd()));
}

TEST(CheckText, SaysSoWhenNoRecordIsOdd) {
  EXPECT_EQ(
      "no odd records\n"
      "kept out: 0 records with status flags, 0 records at 38400 bits/s, "
      "0 records at 57600 bits/s\n",
      check_text({}));
}

TEST(CheckText, ListsAHundredAndCountsTheRest) {
  for (const std::size_t count : {100u, 101u, 250u}) {
    SCOPED_TRACE(count);
    CheckFindings found;
    std::string expected;
    for (std::size_t i = 0; i < count; ++i) {
      const std::int64_t slot = static_cast<std::int64_t>(i) + 2;
      found.odd.push_back({slot, {"age 0"}});
      if (i < 100) {
        expected += "slot " + std::to_string(slot) + ": age 0\n";
      }
    }
    if (count == 101) {
      expected += "and 1 record more (--format=json lists them all)\n";
    } else if (count == 250) {
      expected += "and 150 records more (--format=json lists them all)\n";
    }
    expected +=
        "kept out: 0 records with status flags, 0 records at 38400 bits/s, "
        "0 records at 57600 bits/s\n";
    EXPECT_EQ(expected, check_text(found));
  }
}

TEST(CheckJson, EveryOddRecordAndTheRecordsKeptOut) {
  EXPECT_EQ(
      "{\n"
      "  \"odd_records\": [\n"
      "    {\n"
      "      \"slot\": 17,\n"
      "      \"problems\": [\n"
      "        \"first logon 13/40/94 is no date\",\n"
      "        \"age 255 over 120\"\n"
      "      ]\n"
      "    },\n"
      "    {\n"
      "      \"slot\": 40,\n"
      "      \"problems\": [\n"
      "        \"modem speed 0\"\n"
      "      ]\n"
      "    }\n"
      "  ],\n"
      "  \"odd_count\": 2,\n"
      "  \"kept_out\": {\n"
      "    \"status_flags\": 3,\n"
      "    \"speed_38400\": 1,\n"
      "    \"speed_57600\": 0\n"
      "  }\n"
      "}\n",
      check_json(two_odd()));
}

TEST(CheckJson, AnEmptyListWhenNoRecordIsOdd) {
  EXPECT_EQ(
      "{\n"
      "  \"odd_records\": [],\n"
      "  \"odd_count\": 0,\n"
      "  \"kept_out\": {\n"
      "    \"status_flags\": 0,\n"
      "    \"speed_38400\": 0,\n"
      "    \"speed_57600\": 0\n"
      "  }\n"
      "}\n",
      check_json({}));
}

}  // namespace
}  // namespace report
