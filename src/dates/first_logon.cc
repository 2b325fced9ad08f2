#include "dates/first_logon.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace dates {
namespace {

// Boards list their users in joining order, several on most days, so a text
// that is the one before's takes that one's time, sparing the parsing and
// the zone's rules: the benchmark case first_logon_reuse shows the gain, on
// the realistic list. Built with VAVUVEVE_PLAIN_FIRST_LOGON_REUSE, every
// text is worked out afresh.
constexpr bool kReuseLastTime = !VAVUVEVE_PLAIN_FIRST_LOGON_REUSE;
// Two texts are compared as a number of eight bytes and one more, not byte
// by byte: the benchmark case first_logon_compare shows the gain. Built with
// VAVUVEVE_PLAIN_FIRST_LOGON_COMPARE, they are compared as arrays.
constexpr bool kCompareAsNumbers = !VAVUVEVE_PLAIN_FIRST_LOGON_COMPARE;

// Equal length and equal bytes, those past the text included: texts that
// differ only there count as different, which costs a reuse and nothing else.
bool same_bytes(const DateText& a, const DateText& b) {
  if (!kCompareAsNumbers) {
    return a.length == b.length && a.chars == b.chars;
  }
  static_assert(sizeof a.chars == 9);
  std::uint64_t a_start;
  std::uint64_t b_start;
  std::memcpy(&a_start, a.chars.data(), sizeof a_start);
  std::memcpy(&b_start, b.chars.data(), sizeof b_start);
  return a.length == b.length && a_start == b_start && a.chars[8] == b.chars[8];
}

FirstLogon first_logon_of(std::string_view text, const LocalTime& local_time) {
  FirstLogon first{parse_date_text(text), 0};
  if (first.date) {
    first.time = local_time.midnight(*first.date);
  }
  return first;
}

}  // namespace

std::int64_t date_text_to_time(std::string_view text,
                               const LocalTime& local_time) {
  return first_logon_of(text, local_time).time;
}

const FirstLogon& FirstLogonTimes::of(const DateText& text) {
  if (!kReuseLastTime || !known_ || !same_bytes(text, last_text_)) {
    last_text_ = text;
    last_ = first_logon_of(text.view(), local_time_);
    known_ = true;
  }
  return last_;
}

}  // namespace dates
