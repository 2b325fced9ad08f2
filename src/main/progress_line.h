// The console's "Processing user #n of m..." line, rewritten in place for
// every record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/clock.h"
#include "platform/platform.h"

namespace vavuveve {

class ProgressLine {
 public:
  // `clock`'s monotonic milliseconds tell the time between lines on a
  // terminal. Both must outlive this object.
  ProgressLine(platform::Console& console, const platform::Clock& clock)
      : console_(&console), clock_(clock) {}
  // A line shown nowhere (-q): the scan's every record then costs it a test,
  // not a line composed and dropped.
  explicit ProgressLine(const platform::Clock& clock) : clock_(clock) {}

  // Shows slot `slot` of a list of `slot_count` slots. Off a terminal every
  // line is written; on one, a line is shown at most every kRefreshMs, since
  // each would overwrite the last before anyone could read it.
  void show(std::int64_t slot, std::int64_t slot_count);

  // Puts the last line on the terminal if it is still held back.
  void finish();

  static constexpr std::int64_t kRefreshMs = 50;

 private:
  void write(std::int64_t slot, std::int64_t slot_count);
  // Brings line_ to show `slot`. The next slot of the same list only has its
  // number counted up in place, sparing the composing of the whole line by
  // to_chars for every record off a terminal: the benchmark case
  // progress_count_up shows the gain. Built with
  // VAVUVEVE_PLAIN_PROGRESS_COUNT_UP, every line is composed whole.
  void compose(std::int64_t slot, std::int64_t slot_count);
  bool count_up();
  void compose_whole(std::int64_t slot, std::int64_t slot_count);

  platform::Console* console_ = nullptr;  // none: shown nowhere
  const platform::Clock& clock_;
  bool held_ = false;
  std::int64_t held_slot_ = 0;
  std::int64_t held_slot_count_ = 0;
  // The texts and two numbers of up to 20 digits.
  std::array<char, 80> line_{};
  std::size_t line_length_ = 0;
  std::size_t digits_end_ = 0;  // the slot number ends here in line_
  std::int64_t line_slot_ = -1;
  std::int64_t line_slot_count_ = -1;
  bool shown_any_ = false;
  std::int64_t last_shown_ms_ = 0;
};

}  // namespace vavuveve
