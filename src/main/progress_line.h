// The console's "Processing user #n of m..." line, rewritten in place for
// every record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/platform.h"

namespace vavuveve {

class ProgressLine {
 public:
  // `milliseconds` tells the time between lines on a terminal.
  ProgressLine(platform::Console& console,
               platform::MonotonicMilliseconds milliseconds)
      : console_(console), milliseconds_(std::move(milliseconds)) {}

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
  // number counted up in place: 1.4 M instructions for the benchmark's
  // 32,766 lines against 5.8 M by to_chars (callgrind), about 0.5 ms.
  void compose(std::int64_t slot, std::int64_t slot_count);
  bool count_up();
  void compose_whole(std::int64_t slot, std::int64_t slot_count);

  platform::Console& console_;
  platform::MonotonicMilliseconds milliseconds_;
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
