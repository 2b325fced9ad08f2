// The pass over USER.LST: how many slots a list has, which records count,
// the progress lines, and whole records from reads of any size.
#include "main/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "support/fake_platform.h"
#include "support/fake_time.h"

namespace vavuveve {
namespace {

using bbs_builder::User;
using stats::Quantity;
using testing_support::Bytes;
using testing_support::FakePlatform;
using testing_support::StringConsole;

// 2026-01-01 00:00:00 UTC.
constexpr std::int64_t kNow = 1767225600;
// The largest size_t, so the per-read limit never shortens a read and a scan gets as much as its
// own buffer asks for.
constexpr std::size_t kWholeFile = static_cast<std::size_t>(-1);

// Built as an aggregate at the end of scan(), so the order of the fields must match the order of
// that return list.
struct ScanResult {
  std::int64_t user_count;
  std::string console;  // the progress lines, off a terminal
  stats::UserStatistics statistics;
  stats::Glance glance;
};

// Scans `list` as FakePlatform serves it, `read_chunk` bytes at most per
// read, with the slot count its length gives.
ScanResult scan(Bytes list, std::size_t read_chunk = kWholeFile) {
  // The file and the chunk limit are set before the open, so the opened file is served with both
  // in place.
  FakePlatform fake;
  fake.read_chunk = read_chunk;
  fake.files["DATA\\USER.LST"] = std::move(list);
  const std::unique_ptr<platform::InputFile> file =
      fake.open_input_file("DATA\\USER.LST").file;
  StringConsole console;
  const testing_support::FakeClock clock(kNow);
  const testing_support::FixedOffsetLocalTime utc;
  // The console and the clock are declared before the progress line that uses them, so they are
  // destroyed after it.
  ProgressLine progress(console, clock);
  // The braces zero the totals; the scan adds to what it is handed, and the tests compare whole
  // sums.
  stats::UserStatistics statistics{};
  stats::Glance glance;
  const std::int64_t user_count =
      scan_user_list(*file, slot_count_for_length(file->length()), kNow, utc,
                     statistics, glance, progress)
          .users;
  return {user_count, console.text(), statistics, glance};
}

// Takes the list by value, so the caller's copy keeps its length and can serve in another case.
// With 100 extra bytes the list ends in a partial record, which changes the slot count: three
// records alone give 4 slots, three records and 100 bytes give 3.
Bytes with_tail(Bytes list, std::size_t extra_bytes) {
  list.resize(list.size() + extra_bytes, 0x5A);
  return list;
}

// Each progress line starts with one carriage return and has no other, so counting them counts the
// lines without parsing the text.
std::size_t line_count(const std::string& console) {
  return static_cast<std::size_t>(
      std::count(console.begin(), console.end(), '\r'));
}

// Serves one chunk per read, in order; an empty chunk reads as the end of
// the file. Counts the reads made after it has once said the file ended.
class ScriptedFile : public platform::InputFile {
 public:
  explicit ScriptedFile(std::vector<Bytes> chunks)
      : chunks_(std::move(chunks)) {}

  platform::Count read(unsigned char* buffer, std::size_t size) override {
    // Tested before anything is served, so the read that first reports the end is not counted,
    // only those that follow it.
    if (ended_) {
      ++reads_after_end_;
    }
    if (next_ >= chunks_.size()) {
      ended_ = true;
      return {};
    }
    Bytes& chunk = chunks_[next_];
    if (chunk.empty()) {
      ended_ = true;
      // Steps past the empty chunk, so a caller that reads on gets the chunks after it, as from a
      // file that has grown in the meantime.
      ++next_;
      return {};
    }
    // A chunk larger than the caller's buffer is handed out over several reads; what does not fit
    // stays at the front of the chunk.
    const std::size_t n = std::min(size, chunk.size());
    std::copy_n(chunk.begin(), n, buffer);
    chunk.erase(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    // A used-up chunk is left at once. If it stayed current, the next read would find it empty and
    // take it for a scripted end of file.
    if (chunk.empty()) {
      ++next_;
    }
    return {n};
  }
  // No usable length: slot_count_for_length(-1) is 0, so a test with this file passes the slot
  // count itself.
  std::int64_t length() override { return -1; }
  int reads_after_end() const { return reads_after_end_; }

 private:
  std::vector<Bytes> chunks_;
  std::size_t next_ = 0;
  bool ended_ = false;
  int reads_after_end_ = 0;
};

TEST(SlotCountForLength, CountsWholeRecordsPlusOneForAnExactMultiple) {
  struct Case {
    std::int64_t length;
    std::int64_t slots;
  };
  // The count is length / 1024, plus one when nothing is left over: 1024 gives 1 + 1 = 2, 1025
  // gives 1, 2048 gives 2 + 1 = 3. Zero is an exact multiple too and gives 1, while a negative
  // length gives 0. The last row has a length that does not fit in 32 bits.
  const Case cases[] = {
      {-1, 0},
      {0, 1},
      {500, 0},
      {1023, 0},
      {1024, 2},
      {1025, 1},
      {1124, 1},
      {2047, 1},
      {2048, 3},
      {3072, 4},
      {3172, 3},
      {39999 * 1024LL, 40000},
      {70000 * 1024LL + 100, 70000},
      {(1LL << 40), (1LL << 30) + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(c.slots, slot_count_for_length(c.length));
  }
}

TEST(ScanUserList, ShowsOneProgressLineForEachWholeSlot) {
  const Bytes three = bbs_builder::user_list({User{}, User{}, User{}});
  struct Case {
    const char* name;
    Bytes list;
    std::string console;
    std::int64_t user_count;
  };
  // The total shown is the slot count less two: two records make 3 slots and show "of 1". One
  // record and 100 bytes make a single slot, and 1 - 2 shows as 65535, which is -1 in 16 unsigned
  // bits. A line appears only for a record read whole, so the empty list and the 500 bytes print
  // nothing. Users count from slot 2 on, hence 1 for three records.
  const Case cases[] = {
      {"empty list", {}, "", 0},
      {"500 bytes", Bytes(500, 0), "", 0},
      {"two records", bbs_builder::user_list({User{}, User{}}),
       "\r  Processing user #0 of 1...\r  Processing user #1 of 1...", 0},
      {"three records", three,
       "\r  Processing user #0 of 2...\r  Processing user #1 of 2..."
       "\r  Processing user #2 of 2...",
       1},
      {"one record and 100 bytes",
       with_tail(bbs_builder::user_list({User{}}), 100),
       "\r  Processing user #0 of 65535...", 0},
      {"three records and 100 bytes", with_tail(three, 100),
       "\r  Processing user #0 of 1...\r  Processing user #1 of 1..."
       "\r  Processing user #2 of 1...",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScanResult result = scan(c.list);
    EXPECT_EQ(c.console, result.console);
    EXPECT_EQ(c.user_count, result.user_count);
  }
}

TEST(ScanUserList, AdmitsRecordsFromTheThirdOnWithoutFlagsOrFastModems) {
  struct Slot {
    std::uint8_t status_flags;
    std::uint16_t modem_speed;
    bool admitted;
  };
  // The speeds 38399 and 57601 sit right beside the two excluded values, which shows that the rule
  // compares for equality and is not a range. The flag rows use the lowest bit, the highest bit
  // and all bits, so a test of one bit alone would not pass.
  const Slot slots[] = {
      {0, 14400, false},  // slot 0
      {0, 14400, false},  // slot 1
      {0, 14400, true},     {1, 14400, false}, {0x80, 14400, false},
      {0xFF, 14400, false}, {0, 38400, false}, {0, 57600, false},
      {0, 9600, true},      {0, 0, true},      {0, 38399, true},
      {0, 57601, true},     {0, 19200, true},  {0, 65535, true},
      {1, 9600, false},
  };
  std::vector<User> users;
  double expected_uploads = 0;
  std::int64_t expected_count = 0;
  for (std::size_t slot = 0; slot < std::size(slots); ++slot) {
    User user;
    user.status_flags = slots[slot].status_flags;
    user.modem_speed = slots[slot].modem_speed;
    // Distinct powers of two make the sum name the exact set of admitted slots: here 4 + 256 + 512
    // + 1024 + 2048 + 4096 + 8192 = 16132. A count alone would miss one slot wrongly admitted in
    // place of another. The field has 16 bits, so the table can hold at most 16 rows.
    user.uploads = static_cast<std::uint16_t>(1u << slot);  // marks the slot
    users.push_back(user);
    if (slots[slot].admitted) {
      expected_uploads += user.uploads;
      ++expected_count;
    }
  }
  const ScanResult result = scan(bbs_builder::user_list(users));
  EXPECT_EQ(expected_count, result.user_count);
  EXPECT_EQ(expected_uploads, result.statistics[Quantity::kUploads].sum);
  // The board at a glance counts the same users.
  std::int64_t counted = 0;
  // Adding up all the bands shows that each admitted user lands in a band, odd speeds such as 0
  // and 65535 included.
  for (const std::int64_t users_in_band : result.glance.speeds) {
    counted += users_in_band;
  }
  EXPECT_EQ(expected_count, counted);
  // Records that are not admitted still get their progress line, so all 15 slots show.
  EXPECT_EQ(15u, line_count(result.console));
}

// is_admitted spells selection_of's rule as one expression: the two agree,
// and selection_of gives the first reason that holds.
TEST(SelectionOf, GivesTheFirstReasonAndAgreesWithIsAdmitted) {
  struct Case {
    std::int64_t slot;
    std::uint8_t status_flags;
    std::uint16_t modem_speed;
    Selection expected;
  };
  // Rows where several reasons hold fix their order: slot 1 with flags 4 and speed 38400 is
  // reported as one of the first slots, and slot 2 with flags 0x80 and speed 38400 as flagged. A
  // change in the order of the checks shows up here even though is_admitted would give the same
  // answer.
  const Case cases[] = {
      {0, 0, 14400, Selection::kFirstSlots},
      {1, 0, 14400, Selection::kFirstSlots},
      {1, 4, 38400, Selection::kFirstSlots},
      {2, 0, 14400, Selection::kAdmitted},
      {2, 0, 0, Selection::kAdmitted},
      {2, 1, 14400, Selection::kStatusFlags},
      {2, 0x80, 38400, Selection::kStatusFlags},
      {3, 0, 38400, Selection::kSpeed38400},
      {3, 0, 57600, Selection::kSpeed57600},
      {3, 0, 38399, Selection::kAdmitted},
      {3, 0, 57601, Selection::kAdmitted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + " " + std::to_string(c.status_flags) +
                 " " + std::to_string(c.modem_speed));
    User user;
    user.status_flags = c.status_flags;
    user.modem_speed = c.modem_speed;
    // The user is encoded and decoded again, so both functions get a record that comes from the
    // file's byte layout.
    const bbsfiles::UserRecordBytes bytes = bbs_builder::user_record(user);
    const bbsfiles::UserRecord record =
        bbsfiles::decode_user_record(bytes.data());
    EXPECT_EQ(c.expected, selection_of(c.slot, record));
    EXPECT_EQ(c.expected == Selection::kAdmitted, is_admitted(c.slot, record));
  }
}

TEST(ScanUserList, ReassemblesRecordsFromReadsOfAnySize) {
  // 130 records: more than the scan's read buffer of 128 records holds.
  std::vector<User> users;
  for (std::uint32_t slot = 0; slot < 130; ++slot) {
    User user;
    user.upload_kb = slot * 1000 + 7;
    user.time_online = static_cast<float>(slot * 10);
    // Each slot's last logon lies exactly that many days before kNow, so the days since it equal
    // the slot number.
    user.last_logon_time = static_cast<std::uint32_t>(kNow) - slot * 86400;
    users.push_back(user);
  }
  const Bytes list = bbs_builder::user_list(users);
  // Sizes one below and one above a record make the record boundaries drift through the reads;
  // 65535 to 65537 do the same around 64 records. A chunk of 1 builds each record from 1024 reads.
  const std::size_t chunks[] = {1,    100,   1023,  1024,  1025,
                                4096, 65535, 65536, 65537, kWholeFile};
  for (const std::size_t chunk : chunks) {
    SCOPED_TRACE(chunk);
    const ScanResult result = scan(list, chunk);
    // Slots 2 to 129 count: 128 users, whose slot numbers add up to 8384.
    EXPECT_EQ(128, result.user_count);
    const stats::UserStatistics& s = result.statistics;
    EXPECT_EQ(2007, s[Quantity::kUploadKb].min);
    EXPECT_EQ(8384 * 1000 + 128 * 7, s[Quantity::kUploadKb].sum);
    EXPECT_EQ(129007, s[Quantity::kUploadKb].max);
    EXPECT_EQ(20, s[Quantity::kTimeOnline].min);
    EXPECT_EQ(83840, s[Quantity::kTimeOnline].sum);
    EXPECT_EQ(1290, s[Quantity::kTimeOnline].max);
    EXPECT_EQ(2, s[Quantity::kDaysSinceLastLogon].min);
    EXPECT_EQ(8384, s[Quantity::kDaysSinceLastLogon].sum);
    EXPECT_EQ(129, s[Quantity::kDaysSinceLastLogon].max);
    EXPECT_EQ(130u, line_count(result.console));
    // 130 whole records give 131 slots, and 131 - 2 = 129 is the total shown.
    EXPECT_EQ("\r  Processing user #129 of 129...",
              result.console.substr(result.console.rfind('\r')));
  }
}

TEST(ScanUserList, TakesEachRecordsOwnFirstLogonDate) {
  // Runs of one date with other dates between them, and a text one
  // character longer, which names no date (0: 1970-01-01).
  const char* const dates[] = {"12/31/25",  "12/31/25", "12/30/25", "12/31/25",
                               "12/31/25X", "12/31/25", "12/21/25", "12/21/25"};
  std::vector<User> users(2);  // the first two slots never count
  for (const char* date : dates) {
    User user;
    user.first_logon_date = date;
    users.push_back(user);
  }
  const ScanResult result = scan(bbs_builder::user_list(users));
  const stats::Statistic days =
      result.statistics[Quantity::kDaysSinceFirstLogon];
  constexpr double kSince1970 = 20454;  // days to 2026-01-01
  EXPECT_EQ(1, days.min);
  EXPECT_EQ(1 + 1 + 2 + 1 + kSince1970 + 1 + 11 + 11, days.sum);
  EXPECT_EQ(kSince1970, days.max);
}

TEST(ScanUserList, StopsAtAPartialRecordAndReadsNothingAfterIt) {
  // The file ends 100 bytes into slot 3, then grows: slot 3 is completed
  // and slot 4 added. Neither may be taken in.
  const Bytes list = bbs_builder::user_list(std::vector<User>(5));
  const auto part = [&list](std::size_t from, std::size_t to) {
    return Bytes(list.begin() + static_cast<std::ptrdiff_t>(from),
                 list.begin() + static_cast<std::ptrdiff_t>(to));
  };
  // The first chunk is 3172 bytes: three whole records and 100 bytes. A scan that read on after
  // the end would receive the other 1948 bytes, complete slots 3 and 4, and count 3 users instead
  // of 1.
  ScriptedFile file(
      {part(0, 3 * 1024 + 100), Bytes{}, part(3 * 1024 + 100, 5 * 1024)});
  StringConsole console;
  const testing_support::FakeClock clock(kNow);
  const testing_support::FixedOffsetLocalTime utc;
  ProgressLine progress(console, clock);
  stats::UserStatistics statistics{};
  stats::Glance glance;
  // Six slots is what the full five records would give, so the slot count does not stop the scan;
  // the end of the file has to. It also gives the total of 4 in the lines.
  const std::int64_t user_count =
      scan_user_list(file, 6, kNow, utc, statistics, glance, progress).users;
  EXPECT_EQ(1, user_count);
  EXPECT_EQ(
      "\r  Processing user #0 of 4...\r  Processing user #1 of 4..."
      "\r  Processing user #2 of 4...",
      console.text());
  EXPECT_EQ(0, file.reads_after_end());
}

// Each last call's hour and weekday are those of the zone's clock at that
// call: 2025-12-31 23:30 UTC is Thursday 00:30 an hour east. The first
// logon's day count is the report's: from local midnight of its date.
TEST(ScanUserList, CountsTheLastCallsHourAndWeekdayOnTheZonesClock) {
  std::vector<User> users(4);
  users[2].last_logon_time = static_cast<std::uint32_t>(kNow - 1800);
  users[2].first_logon_date = "01/01/26";  // 23:00 UTC the day before
  users[3].last_logon_time = 0;            // never called
  users[3].first_logon_date = "12/03/25";  // 29 days and an hour
  const Bytes list = bbs_builder::user_list(users);
  // Set up by hand because scan() always uses a UTC zone and a default Glance, while this test
  // needs an offset of 3600 seconds and a year.
  FakePlatform fake;
  fake.files["DATA\\USER.LST"] = list;
  const std::unique_ptr<platform::InputFile> file =
      fake.open_input_file("DATA\\USER.LST").file;
  StringConsole console;
  const testing_support::FakeClock clock(kNow);
  const testing_support::FixedOffsetLocalTime east(3600);
  ProgressLine progress(console, clock);
  stats::UserStatistics statistics{};
  stats::Glance glance(2026);
  // An assertion that ends the test, since the counts below mean nothing unless exactly these two
  // users were taken in.
  ASSERT_EQ(2, scan_user_list(*file, slot_count_for_length(file->length()),
                              kNow, east, statistics, glance, progress)
                   .users);
  // Every hour is checked, not just the expected one. Were the zero time of the user who never
  // called taken as a moment, it would be 01:00 on Thursday 1970-01-01 in this zone and would add
  // to hour 1 and to Thursday.
  for (std::size_t hour = 0; hour < 24; ++hour) {
    EXPECT_EQ(hour == 0 ? 1 : 0, glance.last_call_hours[hour]) << hour;
  }
  for (std::size_t day = 0; day < 7; ++day) {
    // Index 3 is Thursday, so the week starts with Monday at 0.
    EXPECT_EQ(day == 3 ? 1 : 0, glance.last_call_weekdays[day]) << day;
  }
  // The three counts overlap: two users add up to 4, so one user is in more than one of them. The
  // logon an hour ago is in all three, the one 29 days and an hour ago only in the last. The user
  // who never called is in none of the caller counts.
  EXPECT_EQ((std::array<std::int64_t, 3>{1, 1, 2}), glance.new_users);
  EXPECT_EQ((std::array<std::int64_t, 3>{1, 1, 1}), glance.callers);
}

TEST(ScanUserList, LongListsShowTrueNumbersAndCountEveryUser) {
  struct Case {
    std::size_t records;
    std::size_t extra_bytes;
    std::int64_t user_count;
    std::size_t lines;
    std::string last_line;
    std::vector<std::string> other_lines;
  };
  // The other lines straddle the points where a 16-bit number would turn over: 32767 and 32768 for
  // a signed one, 65536 for an unsigned one. In the second case the last number passes the total:
  // 70000 slots less two show 69998, while the last whole record is number 69999.
  const Case cases[] = {
      // 40000 slots, the last of them empty.
      {39999,
       0,
       39997,
       39999,
       "\r  Processing user #39998 of 39998...",
       {"\r  Processing user #32767 of 39998...",
        "\r  Processing user #32768 of 39998..."}},
      // 70000 slots, all whole: the total is past 16 bits.
      {70000,
       100,
       69998,
       70000,
       "\r  Processing user #69999 of 69998...",
       {"\r  Processing user #32768 of 69998...",
        "\r  Processing user #65536 of 69998..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    const ScanResult result = scan(with_tail(
        bbs_builder::user_list(std::vector<User>(c.records)), c.extra_bytes));
    EXPECT_EQ(c.user_count, result.user_count);
    // The records are all alike and each adds one logon, so the sum checks that every counted user
    // also reached the statistics.
    EXPECT_EQ(static_cast<double>(c.user_count),
              result.statistics[Quantity::kLogons].sum);
    EXPECT_EQ(c.lines, line_count(result.console));
    EXPECT_EQ(c.last_line, result.console.substr(result.console.rfind('\r')));
    for (const std::string& line : c.other_lines) {
      // The carriage return that opens the next line is part of the search, so the match covers
      // the line to its very end.
      EXPECT_NE(std::string::npos, result.console.find(line + "\r")) << line;
    }
  }
}

}  // namespace
}  // namespace vavuveve
