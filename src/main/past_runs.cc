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
  return file.read_at(file.size() - 1, &last, 1) == 1 && last == '\n';
}

// Reads `size` bytes from `offset` on, however many reads that takes; false
// when the history ends or a read fails first.
bool read_piece(platform::HistoryFile& file, std::int64_t offset,
                unsigned char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const std::size_t read = file.read_at(
        offset + static_cast<std::int64_t>(got), buffer + got, size - got);
    if (read == 0) {
      return false;
    }
    got += read;
  }
  return true;
}

// The damaged lines a reader found: how many, the first, and whether it is
// counted from the end.
struct Damaged {
  std::int64_t count;
  std::int64_t first;
  bool from_end;
};

// The runs a reader found, with its damaged lines and a failed read told.
PastRuns told_past_runs(platform::HistoryFile& file, const std::string& name,
                        Consoles& consoles,
                        const std::deque<report::HistoryEntry>& entries,
                        const Damaged& damaged) {
  const bool read_whole = file.error().empty();
  tell_reason(consoles, name, file.error());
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
  while (start > 0 && !reader.done()) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(start, kHistoryPieceSize));
    start -= static_cast<std::int64_t>(want);
    if (!read_piece(file, start, piece.data(), want)) {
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
                         reader.counted_from_end()});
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
  while (const std::size_t got =
             file.read_at(offset, piece.data(), piece.size())) {
    reader.write(
        std::string_view(reinterpret_cast<const char*>(piece.data()), got));
    offset += static_cast<std::int64_t>(got);
  }
  reader.finish();
  PastRuns past = told_past_runs(
      file, name, consoles, reader.entries(),
      {reader.damaged_lines(), reader.first_damaged_line(), false});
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
  if (file.append(line.str())) {
    return true;
  }
  tell_write_failure(name, file.error(), options, consoles);
  return false;
}

}  // namespace vavuveve
