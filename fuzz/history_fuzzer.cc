// A history file as a sysop's editor or a crash may leave it: read whole, a
// byte at a time and cut where the input's first byte says, the reader must
// find the same runs and the same damaged lines, keep no more runs than the
// page draws (those from 2026-01-02 on, and the one before), and the page's
// charts of them must be drawn. Read from its end, whole, a byte at a time and
// in those pieces, it must give the same runs, and the damaged lines the lines
// it read give read whole.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "render/chart.h"
#include "report/history.h"

namespace {

using fuzz_support::require;

// The first day drawn: a run dated 2026-01-01 is before it.
const std::int64_t kFirstDay = report::first_day_shown("2026-04-01");

struct Found {
  std::deque<report::HistoryEntry> entries;
  std::int64_t damaged;
  std::int64_t first_damaged;
  bool ends_with_line_end;
};

Found read_in_pieces(std::string_view text, std::size_t piece) {
  report::HistoryReader reader(kFirstDay);
  for (std::size_t at = 0; at < text.size(); at += piece) {
    reader.write(text.substr(at, piece));
  }
  reader.finish();
  return {reader.entries(), reader.damaged_lines(), reader.first_damaged_line(),
          reader.ends_with_line_end()};
}

struct FoundFromEnd {
  Found found;
  bool from_end;
  std::size_t bytes_read;
};

FoundFromEnd read_from_end(std::string_view text, std::size_t piece) {
  report::HistoryTailReader reader(kFirstDay);
  std::size_t end = text.size();
  while (end > 0 && !reader.done()) {
    const std::size_t start = end > piece ? end - piece : 0;
    reader.write_before(text.substr(start, end - start));
    end = start;
  }
  if (end == 0) {
    reader.finish();
  }
  return {{reader.entries(), reader.damaged_lines(),
           reader.first_damaged_line(), true},
          reader.counted_from_end(),
          static_cast<std::size_t>(reader.bytes_read())};
}

bool same_runs(const Found& a, const Found& b) {
  if (a.entries.size() != b.entries.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.entries.size(); ++i) {
    if (a.entries[i].generated_at != b.entries[i].generated_at ||
        a.entries[i].user_count != b.entries[i].user_count ||
        !(a.entries[i].logons_total == b.entries[i].logons_total)) {
      return false;
    }
  }
  return true;
}

bool same(const Found& a, const Found& b) {
  return same_runs(a, b) && a.damaged == b.damaged &&
         a.first_damaged == b.first_damaged &&
         a.ends_with_line_end == b.ends_with_line_end;
}

// What the history read from its end must find: the runs `whole` found, and
// the damaged lines of the lines it read, numbered from the end unless it
// reached the start.
void check_from_end(std::string_view text, const Found& whole,
                    std::size_t piece) {
  const FoundFromEnd tail = read_from_end(text, piece);
  require(same_runs(whole, tail.found), "from the end, the same runs");
  require(tail.bytes_read <= text.size(), "no more read than there is");
  if (!tail.from_end) {
    require(tail.bytes_read == text.size(), "the start reached, all read");
    require(tail.found.damaged == whole.damaged &&
                tail.found.first_damaged == whole.first_damaged,
            "the start reached, the same damaged lines");
    return;
  }
  require(tail.found.entries.size() == report::kMostRunsShown + 1 ||
              report::run_day(tail.found.entries.front().generated_at)
                      .value_or(kFirstDay) < kFirstDay,
          "stopped with the runs the page draws");
  report::HistoryReader reader(kFirstDay);
  reader.write(text.substr(text.size() - tail.bytes_read));
  reader.finish();
  const std::int64_t first =
      reader.first_damaged_line() == 0
          ? 0
          : reader.lines() - reader.first_damaged_line() + 1;
  require(tail.found.damaged == reader.damaged_lines() &&
              tail.found.first_damaged == first,
          "the damaged lines of the lines read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::size_t cut = data[0] % 64 + 1;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1,
                              size - 1);
  const Found whole = read_in_pieces(text, text.size() + 1);
  require(same(whole, read_in_pieces(text, 1)),
          "a byte at a time, the same runs");
  require(same(whole, read_in_pieces(text, cut)), "in pieces, the same runs");
  check_from_end(text, whole, text.size() + 1);
  check_from_end(text, whole, 1);
  check_from_end(text, whole, cut);
  // A run before the first day drawn between two copies of the input, so
  // that the read from the end stops before the start, within or after the
  // first copy.
  std::string longer(text);
  longer +=
      "\n{\"generated_at\":\"2026-01-01\",\"user_count\":1,"
      "\"statistics\":{\"logons\":{\"total\":1}}}\n";
  longer += text;
  const Found longer_whole = read_in_pieces(longer, longer.size() + 1);
  check_from_end(longer, longer_whole, longer.size() + 1);
  check_from_end(longer, longer_whole, cut);
  require(whole.entries.size() <= report::kMostRunsShown + 1,
          "no more runs kept than the page draws");
  require(whole.ends_with_line_end == (text.empty() || text.back() == '\n'),
          "the end is told as it is");
  require((whole.damaged == 0) == (whole.first_damaged == 0),
          "a first damaged line only with damaged lines");
  // This run last, as the run adds it.
  std::deque<report::HistoryEntry> drawn = whole.entries;
  drawn.push_back({"2026-04-01T04:30:00+00:00", 1, 1});
  std::string page;
  for (const render::Chart& chart : report::history_charts(drawn)) {
    render::append_svg_chart(page, chart);
  }
  require(!page.empty(), "runs draw a chart");
  return 0;
}
