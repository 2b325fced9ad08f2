// --check: the admitted user records whose values cannot be right, found
// through a hook in the scan's pass, and the list of them on standard
// output.
#pragma once

#include <cstdint>
#include <string>

#include "dates/local_time.h"
#include "main/consoles.h"
#include "main/progress_line.h"
#include "platform/platform.h"
#include "report/check_report.h"

namespace vavuveve {

// What the check's pass over the list gives: its findings, and why the list
// could not be read to its end, if a read failed.
struct Checked {
  report::CheckFindings found;
  std::string read_error;
};

// Scans the list (see scan_user_list) and looks at each record admitted (see
// stats::record_problems, at `now`); counts those the selection keeps out.
Checked check_user_list(platform::InputFile& user_list, std::int64_t slot_count,
                        std::int64_t now, const dates::LocalTime& local_time,
                        ProgressLine& progress);

// Writes `found` on standard output, as JSON or as text, and tells how many
// records are odd on standard error; returns the exit status: kOddRecords
// when some are, kReportNotWritten when standard output failed.
int show_check(const report::CheckFindings& found, bool as_json,
               platform::Platform& platform, Consoles& consoles);

}  // namespace vavuveve
