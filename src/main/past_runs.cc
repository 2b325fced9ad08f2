#include "main/past_runs.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "main/telling.h"
#include "report/csv_report.h"

namespace vavuveve {
namespace {

// The history's pieces are read in.
constexpr std::int64_t kHistoryPieceSize = std::int64_t{64} * 1024;

// Whether the history ends with a line end (or is empty), by its last byte;
// a last byte that cannot be read counts as the end of a line cut short.
bool ends_with_line_end(platform::HistoryFile& file) {
  if (file.size() == 0) {
    return true;
  }
  unsigned char last = 0;
  return file.read_at(file.size() - 1, &last, 1).count == 1 && last == '\n';
}

// The damaged lines a reader found: how many, the first, and whether it is
// counted from the end.
struct Damaged {
  std::int64_t count;
  std::int64_t first;
  bool from_end;
};

// The runs a reader found, with its damaged lines and a failed read (its
// reason `read_error`) told.
PastRuns told_past_runs(platform::HistoryFile& file, const std::string& name,
                        Consoles& consoles,
                        const std::deque<report::HistoryEntry>& entries,
                        const Damaged& damaged, const std::string& read_error) {
  const bool read_whole = read_error.empty();
  tell_reason(consoles, name, read_error);
  if (damaged.count > 0) {
    warn(consoles,
         reason_line(name, damaged_history_lines(damaged.count, damaged.first,
                                                 damaged.from_end)));
  }
  return {entries, ends_with_line_end(file), read_whole, {}};
}

}  // namespace

// Reads the history from its end until the runs the page draws are found
// or its start is reached, telling of the damaged lines among those read in
// one warning and of a failed read by its reason.
PastRuns read_past_runs(platform::HistoryFile& file, const std::string& name,
                        std::int64_t first_day, Consoles& consoles) {
  report::HistoryTailReader reader(first_day);
  std::vector<unsigned char> piece(static_cast<std::size_t>(kHistoryPieceSize));
  std::int64_t start = file.size();
  std::string read_error;
  while (start > 0 && !reader.done()) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(start, kHistoryPieceSize));
    start -= static_cast<std::int64_t>(want);
    platform::Count got =
        platform::read_fully_at(file, start, piece.data(), want);
    if (got.count != want) {
      read_error = std::move(got.error);
      break;
    }
    reader.write_before(
        std::string_view(reinterpret_cast<const char*>(piece.data()), want));
  }
  if (start == 0) {
    reader.finish();
  }
  return told_past_runs(file, name, consoles, reader.entries(),
                        {reader.damaged_lines(), reader.first_damaged_line(),
                         reader.counted_from_end()},
                        read_error);
}

PastRuns read_whole_history(platform::HistoryFile& file,
                            const std::string& name, std::int64_t first_day,
                            Consoles& consoles) {
  std::string csv_rows;
  report::HistoryReader reader(first_day, [&csv_rows](std::string_view line) {
    csv_rows += report::csv_row(line).value_or("");
  });
  std::vector<unsigned char> piece(static_cast<std::size_t>(kHistoryPieceSize));
  std::int64_t offset = 0;
  platform::Count got;
  while ((got = file.read_at(offset, piece.data(), piece.size())).count > 0) {
    reader.write(std::string_view(reinterpret_cast<const char*>(piece.data()),
                                  got.count));
    offset += static_cast<std::int64_t>(got.count);
  }
  reader.finish();
  PastRuns past = told_past_runs(
      file, name, consoles, reader.entries(),
      {reader.damaged_lines(), reader.first_damaged_line(), false}, got.error);
  past.csv_rows = std::move(csv_rows);
  return past;
}

// Adds this run's line to the history, on a line of its own; false when it
// could not, with the message and the reason told.
bool add_history_line(platform::HistoryFile& file, const PastRuns& past,
                      const report::JsonReport& run, const std::string& name,
                      const Options& options, Consoles& consoles) {
  std::ostringstream line;
  if (!past.ends_with_line_end) {
    line << '\n';  // after a line a crash cut short
  }
  report::write_history_line(line, run);
  const platform::Done added = file.append(line.str());
  if (!added.ok()) {
    tell_write_failure(name, added.error, options, consoles);
  }
  return added.ok();
}

}  // namespace vavuveve
