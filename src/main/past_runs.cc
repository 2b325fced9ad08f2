#include "main/past_runs.h"

#include <sstream>
#include <string_view>
#include <vector>

#include "main/telling.h"

namespace vavuveve {
namespace {

// The history's pieces are read in.
constexpr std::size_t kHistoryPieceSize = std::size_t{64} * 1024;

// Whether the history ends with a line end (or is empty), by its last byte;
// a last byte that cannot be read counts as the end of a line cut short.
bool ends_with_line_end(platform::HistoryFile& file) {
  if (file.size() == 0) {
    return true;
  }
  unsigned char last = 0;
  return file.read_at(file.size() - 1, &last, 1) == 1 && last == '\n';
}

}  // namespace

// Reads the history whole, telling of its damaged lines in one warning and
// of a failed read by its reason.
PastRuns read_past_runs(platform::HistoryFile& file, const std::string& name,
                        Consoles& consoles) {
  report::HistoryReader reader;
  std::vector<unsigned char> piece(kHistoryPieceSize);
  std::int64_t offset = 0;
  while (const std::size_t got =
             file.read_at(offset, piece.data(), piece.size())) {
    reader.write(
        std::string_view(reinterpret_cast<const char*>(piece.data()), got));
    offset += static_cast<std::int64_t>(got);
  }
  reader.finish();
  const bool read_whole = file.error().empty();
  tell_reason(consoles, name, file.error());
  PastRuns past{reader.entries(), ends_with_line_end(file), read_whole};
  if (reader.damaged_lines() > 0) {
    warn(consoles,
         reason_line(name, damaged_history_lines(reader.damaged_lines(),
                                                 reader.first_damaged_line())));
  }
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
