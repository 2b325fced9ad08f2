// A user list's bytes, whatever a damaged file holds, through the real run:
// the scan of its records, the statistics and the report's lines, with the
// first-logon dates taken by the C library's local time in a zone with
// daylight saving.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bbs_builder.h"
#include "bbsfiles/byte_order.h"
#include "bbsfiles/user_record.h"
#include "dates/civil_date.h"
#include "fuzz_support.h"
#include "main/run.h"
#include "platform/posix_platform.h"
#include "support/fake_platform.h"
#include "support/fake_time.h"

namespace {

using fuzz_support::require;
using testing_support::Bytes;

// 2026-12-22 06:00:00 UTC, fixed so that a failing input fails again.
constexpr std::int64_t kNow =
    dates::days_from_civil(2026, 12, 22) * 86400 + 6 * 3600;
// Reads of this size end inside records, so partial records are carried
// over from one read to the next.
constexpr std::size_t kShortRead = 1000;
constexpr std::size_t kWholeFile = static_cast<std::size_t>(-1);

struct Outcome {
  int status;
  std::string console;
  std::string report;
};

Outcome run_on(const Bytes& user_list, std::size_t read_chunk) {
  testing_support::FakePlatform board;
  const testing_support::FakeClock clock(kNow);
  // The real local-time rules.
  const platform::PosixLocalTime local_time;
  board.files["Config.dat"] = bbs_builder::config_record("DATA\\", "Fuzz BBS");
  board.files["DATA\\USER.LST"] = user_list;
  board.read_chunk = read_chunk;
  testing_support::StringConsole console;
  testing_support::StringConsole errors;
  const int status =
      vavuveve::run({"out.ans"}, board, {clock, local_time}, {console, errors});
  return {status, console.text(), board.reports["out.ans"]};
}

// The records that count, told from the layout: whole records from slot 2
// on, with no status flags and neither excluded modem speed.
std::int64_t records_that_count(const Bytes& user_list) {
  std::int64_t count = 0;
  const std::size_t records = user_list.size() / bbsfiles::kUserRecordSize;
  for (std::size_t slot = 2; slot < records; ++slot) {
    const unsigned char* record =
        user_list.data() + slot * bbsfiles::kUserRecordSize;
    const std::uint16_t speed =
        bbsfiles::load_u16le(record + bbsfiles::kModemSpeedOffset);
    if (record[bbsfiles::kStatusFlagsOffset] == 0 && speed != 38400 &&
        speed != 57600) {
      ++count;
    }
  }
  return count;
}

std::string users_line(std::int64_t count) {
  return "Number of Users: \x03"
         "5" +
         std::to_string(count) +
         "\x03"
         "0\r\n";
}

bool holds(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::use_time_zone("America/New_York");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const Bytes user_list(data, data + size);
  const Outcome whole = run_on(user_list, kWholeFile);
  const Outcome pieces = run_on(user_list, kShortRead);
  require(whole.status == 0 && pieces.status == 0, "every list is reported");
  require(whole.report == pieces.report && whole.console == pieces.console,
          "the run does not depend on how the reads are cut");
  require(holds(whole.report, users_line(records_that_count(user_list))),
          "the report counts the records that count");
  require(!holds(whole.report, "nan") && !holds(whole.report, "inf"),
          "every figure in the report is a number");
  require(whole.report.size() >= 2 &&
              whole.report.compare(whole.report.size() - 2, 2, "\r\n") == 0,
          "the report ends with its line end");
  return 0;
}
