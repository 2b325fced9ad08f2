// The history of runs (--history): one JSON line per run, appended, and read
// back for the web page's charts of how the board goes. The line is written
// by write_history_line (json_report.h); its layout is described in
// docs/history.schema.json.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/chart.h"
#include "report/json_report.h"

namespace report {

// What the charts take from one run's line.
struct HistoryEntry {
  std::string generated_at;  // as the line gives it
  std::int64_t user_count;
  double logons_total;  // the users' logons, added up
};

// What changed from the run before the last of `entries` (oldest first, the
// run itself last) to that last one; none when there is no run before it.
std::optional<SincePrevious> since_previous_run(
    const std::deque<HistoryEntry>& entries);

// The runs the page draws: those of the last this many days, the run's own
// day the last of them (a board that runs every night: its last 90 runs).
inline constexpr std::int64_t kHistoryDays = 90;
// And no more runs than this, the latest: a run every hour for those days.
// It bounds the cost of a history whose runs come more often still.
inline constexpr std::size_t kMostRunsShown = 24 * kHistoryDays;
// A reader given no first day keeps every day's runs.
inline constexpr std::int64_t kEveryDay =
    std::numeric_limits<std::int64_t>::min();

// The day of a run (days since 1970-01-01) by the date its generated_at
// starts with ("2026-12-22T04:30:00+01:00": the run's own local date); none
// when that is no real date.
std::optional<std::int64_t> run_day(std::string_view generated_at);
// The first day the page draws for a run at `generated_at`; kEveryDay when
// its date cannot be read.
std::int64_t first_day_shown(std::string_view generated_at);

// A line longer than this is damaged: the reader keeps no more of a line.
inline constexpr std::size_t kLongestHistoryLine = std::size_t{64} * 1024;

// Reads a history that comes in pieces, cut anywhere, keeping the runs
// from the last one before `first_day` (which gives the first run shown its
// calls) on, at most the last kMostRunsShown + 1. A line that is not a
// run's (cut short by a crash, edited by hand) is counted as damaged and
// skipped; an empty line is skipped.
class HistoryReader {
 public:
  // Hands each run's line (without its line end) to `on_run`, when given,
  // as it is read.
  explicit HistoryReader(std::int64_t first_day = kEveryDay,
                         std::function<void(std::string_view)> on_run = {})
      : first_day_(first_day), on_run_(std::move(on_run)) {}

  void write(std::string_view bytes);
  // Reads the last line, if the history does not end with a line end.
  void finish();

  // Oldest first.
  const std::deque<HistoryEntry>& entries() const { return entries_; }
  std::int64_t damaged_lines() const { return damaged_; }
  // The number of the first damaged line, counted from 1; 0 when none is.
  std::int64_t first_damaged_line() const { return first_damaged_; }
  // Whether a line added now starts a line of its own: the history is empty
  // or ends with a line end.
  bool ends_with_line_end() const { return ends_with_line_end_; }
  // The lines read, blank and damaged ones too.
  std::int64_t lines() const { return line_number_; }

 private:
  void end_line();

  std::int64_t first_day_;
  std::function<void(std::string_view)> on_run_;
  std::deque<HistoryEntry> entries_;
  std::string line_;
  bool too_long_ = false;
  bool ends_with_line_end_ = true;
  std::int64_t line_number_ = 0;
  std::int64_t damaged_ = 0;
  std::int64_t first_damaged_ = 0;
};

// Reads a history from its end, in pieces given last first and cut
// anywhere, until it holds a run before `first_day` or kMostRunsShown + 1
// runs (done()), or is told that the history's start is reached
// (finish()): the runs HistoryReader keeps, at a cost that does not grow
// with the history. Lines are taken as HistoryReader takes them; the
// damaged ones are counted among the lines read, from the first run kept
// on.
class HistoryTailReader {
 public:
  explicit HistoryTailReader(std::int64_t first_day = kEveryDay)
      : first_day_(first_day) {}

  // `bytes` come just before those given before; the first call gets the
  // history's last bytes. Nothing more is taken once done().
  void write_before(std::string_view bytes);
  // The history's start is reached: its first line is read.
  void finish();
  // Whether the runs the page draws are all found.
  bool done() const {
    return before_first_day_ || entries_.size() == kMostRunsShown + 1;
  }

  // Oldest first.
  const std::deque<HistoryEntry>& entries() const { return entries_; }
  std::int64_t damaged_lines() const { return damaged_; }
  // The first damaged line among those read, counted from 1 at the
  // history's start when finish() reached it, else from 1 at its last line
  // (counted_from_end()); 0 when none is.
  std::int64_t first_damaged_line() const;
  bool counted_from_end() const { return !finished_; }
  // How many of the history's last bytes hold the lines read.
  std::int64_t bytes_read() const { return bytes_read_; }

 private:
  void end_line();

  std::int64_t first_day_;
  bool before_first_day_ = false;  // a run before first_day_ is read
  std::deque<HistoryEntry> entries_;
  std::string reversed_line_;  // the bytes of the line being read, last first
  bool too_long_ = false;
  bool line_ended_ = false;  // the line being read has its line end
  bool finished_ = false;
  std::int64_t lines_from_end_ = 0;
  std::int64_t bytes_read_ = 0;
  std::int64_t damaged_ = 0;
  std::int64_t first_damaged_from_end_ = 0;
};

// The run a history line describes, if it is one. A run whose date cannot
// be read (see run_day) is kept by the readers but not drawn.
std::optional<HistoryEntry> history_entry(std::string_view line);
// The same, from the line parsed (a discarded value where it is not JSON).
std::optional<HistoryEntry> history_entry_of(const nlohmann::json& run);

// Over the runs of `entries` (oldest first, this run's last) of the last
// kHistoryDays days up to this run's, on a timeline of days from the first
// of them to this run's: the users at each run, as a line, and the calls
// between each run and the one before it (the rise in the logons added up;
// 0 where it fell, as when users were removed), as bars. A day without a
// run is a gap; the runs of one day share it, side by side in their order.
// The axis is marked at weeks (the first day and each Monday, "21 Dec")
// for up to kWeeksMarkedUpTo days, else at months (each month's first day,
// "Dec 2026"). Without runs, or when the last run's date cannot be read, no
// chart; with one run, no calls.
inline constexpr std::int64_t kWeeksMarkedUpTo = 42;
std::vector<render::Chart> history_charts(
    const std::deque<HistoryEntry>& entries);

}  // namespace report
