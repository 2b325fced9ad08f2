// A history file as a sysop's editor or a crash may leave it: read whole, a
// byte at a time and cut where the input's first byte says, the reader must
// find the same runs and the same damaged lines, keep no more runs than the
// page draws, and the page's charts of them must be drawn.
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

struct Found {
  std::deque<report::HistoryEntry> entries;
  std::int64_t damaged;
  std::int64_t first_damaged;
  bool ends_with_line_end;
};

Found read_in_pieces(std::string_view text, std::size_t piece) {
  report::HistoryReader reader;
  for (std::size_t at = 0; at < text.size(); at += piece) {
    reader.write(text.substr(at, piece));
  }
  reader.finish();
  return {reader.entries(), reader.damaged_lines(), reader.first_damaged_line(),
          reader.ends_with_line_end()};
}

bool same(const Found& a, const Found& b) {
  if (a.entries.size() != b.entries.size() || a.damaged != b.damaged ||
      a.first_damaged != b.first_damaged ||
      a.ends_with_line_end != b.ends_with_line_end) {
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
  require(whole.entries.size() <= report::kHistoryShown + 1,
          "no more runs kept than the page draws");
  require(whole.ends_with_line_end == (text.empty() || text.back() == '\n'),
          "the end is told as it is");
  require((whole.damaged == 0) == (whole.first_damaged == 0),
          "a first damaged line only with damaged lines");
  std::string page;
  for (const render::Chart& chart : report::history_charts(whole.entries)) {
    render::append_svg_chart(page, chart);
  }
  require(whole.entries.empty() || !page.empty(), "runs draw a chart");
  return 0;
}
