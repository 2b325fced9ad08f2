// The pass over the user list: read each record slot, show progress, decide
// whether the record counts, and take it into the statistics.
#pragma once

#include <cstdint>
#include <string>

#include "bbsfiles/user_record.h"
#include "dates/first_logon.h"
#include "dates/local_time.h"
#include "main/progress_line.h"
#include "platform/platform.h"
#include "stats/glance.h"
#include "stats/statistics.h"

namespace vavuveve {

// The number of record slots to try for a user list of `length` bytes: whole
// records, plus one when the length is an exact multiple of the record size
// (an empty list included). An unknown length (-1) gives none.
std::int64_t slot_count_for_length(std::int64_t length);

// What the selection makes of the record in slot `slot`: the first two slots
// never count, nor a record with status flags, nor one at 38400 or 57600
// bits/s; the first of these that holds is its reason.
enum class Selection {
  kAdmitted,
  kFirstSlots,
  kStatusFlags,
  kSpeed38400,
  kSpeed57600,
};
Selection selection_of(std::int64_t slot, const bbsfiles::UserRecord& user);

// Whether the record in slot `slot` counts (selection_of gives kAdmitted).
bool is_admitted(std::int64_t slot, const bbsfiles::UserRecord& user);

// Told of each record the scan reads, for --check. The report's run gives
// the scan none, and pays a test of a null pointer a record for it: a pass
// of the check's own would give the scan's callees a second caller, and the
// optimiser then no longer inlines them into its loop.
class ScanHook {
 public:
  virtual ~ScanHook() = default;
  // A record the scan took in, and the first logon its text gave.
  virtual void admitted(std::int64_t slot, const bbsfiles::UserRecord& user,
                        const dates::FirstLogon& first) = 0;
  // A record the selection kept out, for `selection`'s reason.
  virtual void kept_out(Selection selection) = 0;
};

// What a pass over the list gives: the records admitted, and why the list
// could not be read to its end, if a read failed.
struct ScanCount {
  std::int64_t users = 0;
  std::string read_error = {};
};

// Reads the list sequentially from its current position, one slot at a time,
// and counts the records admitted. A slot that cannot be read
// whole is skipped, and ends the reading: only whole records at their true
// offsets are ever taken in, even if the file grows meanwhile. Days are
// counted to `now` from each first-logon date's local midnight by
// `local_time` (see dates::date_text_to_time). Each user admitted is taken
// into `statistics` and counted into `glance`, its last call's hour and
// weekday as `local_time` shows that instant, and `hook`, if any, is told
// of every record.
ScanCount scan_user_list(platform::InputFile& user_list,
                         std::int64_t slot_count, std::int64_t now,
                         const dates::LocalTime& local_time,
                         stats::UserStatistics& statistics,
                         stats::Glance& glance, ProgressLine& progress,
                         ScanHook* hook = nullptr);

}  // namespace vavuveve
