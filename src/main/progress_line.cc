#include "main/progress_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "main/messages.h"

namespace vavuveve {
namespace {

// Lists of up to this many slots are shown as the BBS's own 16-bit counters
// show them, the total taken modulo 65536 (a list of one record and a partial
// one shows 65535); longer lists show their true numbers.
constexpr std::int64_t kLargestSixteenBitList = 32767;

constexpr bool kCountUpInPlace = !VAVUVEVE_PLAIN_PROGRESS_COUNT_UP;

std::uint64_t shown_total(std::int64_t slot_count) {
  const std::int64_t total = slot_count - 2;
  if (slot_count <= kLargestSixteenBitList) {
    return static_cast<std::uint16_t>(total);
  }
  return static_cast<std::uint64_t>(total);
}

}  // namespace

void ProgressLine::show(std::int64_t slot, std::int64_t slot_count) {
  if (console_ == nullptr) {
    return;
  }
  if (!console_->is_terminal()) {
    write(slot, slot_count);
    return;
  }
  const std::int64_t now_ms = clock_.monotonic_milliseconds();
  if (shown_any_ && now_ms - last_shown_ms_ < kRefreshMs) {
    held_ = true;
    held_slot_ = slot;
    held_slot_count_ = slot_count;
    return;
  }
  write(slot, slot_count);
  console_->flush();
  shown_any_ = true;
  last_shown_ms_ = now_ms;
}

void ProgressLine::finish() {
  if (held_) {
    write(held_slot_, held_slot_count_);
    console_->flush();
  }
}

void ProgressLine::write(std::int64_t slot, std::int64_t slot_count) {
  held_ = false;
  compose(slot, slot_count);
  console_->write(std::string_view(line_.data(), line_length_));
}

void ProgressLine::compose(std::int64_t slot, std::int64_t slot_count) {
  if (kCountUpInPlace && slot_count == line_slot_count_ &&
      slot == line_slot_ + 1 && count_up()) {
    line_slot_ = slot;
    return;
  }
  compose_whole(slot, slot_count);
}

void ProgressLine::compose_whole(std::int64_t slot, std::int64_t slot_count) {
  char* const end = line_.data() + line_.size();
  char* p =
      line_.data() + kProgressStart.copy(line_.data(), kProgressStart.size());
  p = std::to_chars(p, end, static_cast<std::uint64_t>(slot)).ptr;
  digits_end_ = static_cast<std::size_t>(p - line_.data());
  p += kProgressOf.copy(p, kProgressOf.size());
  p = std::to_chars(p, end, shown_total(slot_count)).ptr;
  p += kProgressEnd.copy(p, kProgressEnd.size());
  line_length_ = static_cast<std::size_t>(p - line_.data());
  line_slot_ = slot;
  line_slot_count_ = slot_count;
}

// The digits of the slot number run back to the '#' that ends
// kProgressStart.
bool ProgressLine::count_up() {
  static_assert(kProgressStart.back() == '#');
  for (std::size_t i = digits_end_; i-- > 0 && line_[i] != '#';) {
    if (line_[i] != '9') {
      ++line_[i];
      return true;
    }
    line_[i] = '0';
  }
  return false;  // all nines: the number needs one more digit
}

}  // namespace vavuveve
