// The history of runs as the run takes it: what it held, read before the
// reports are written, and this run's line added after them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "main/consoles.h"
#include "main/options.h"
#include "platform/platform.h"
#include "report/history.h"
#include "report/json_report.h"

namespace vavuveve {

// What the history held before this run.
struct PastRuns {
  std::deque<report::HistoryEntry> entries;  // oldest first
  bool ends_with_line_end = true;
  bool read_whole = true;
  // With read_whole_history: the csv form's row of every run it held.
  std::string csv_rows;
};

// Reads the history from its end until the runs the page draws from
// `first_day` on (see report::first_day_shown) are found or its start is
// reached (the cost of a run does not grow with the history), telling of the
// damaged lines among those read in one warning and of a failed read by its
// reason.
PastRuns read_past_runs(platform::HistoryFile& file, const std::string& name,
                        std::int64_t first_day, Consoles& consoles);

// Reads the history whole, from its start, for the csv form's row of every
// run as well as the page's runs; tells as read_past_runs does, damaged
// lines counted from the start.
PastRuns read_whole_history(platform::HistoryFile& file,
                            const std::string& name, std::int64_t first_day,
                            Consoles& consoles);

// Adds this run's line to the history, on a line of its own; false when it
// could not, with the message and the reason told.
bool add_history_line(platform::HistoryFile& file, const PastRuns& past,
                      const report::JsonReport& run, const std::string& name,
                      const Options& options, Consoles& consoles);

}  // namespace vavuveve
