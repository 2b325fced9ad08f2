// Local midnight of a date, as mktime() gives it, without calling mktime()
// for every date.
//
// mktime() is slow: it re-reads the zone's rules on every call (with TZ unset
// it checks /etc/localtime each time) and searches them anew. Between two
// changes of a zone's UTC offset, though, local midnight is plain arithmetic:
// the day's seconds minus the offset. The cache learns such stretches of
// constant offset from the local-time conversion (localtime()) and answers
// dates well inside them by arithmetic; dates within a few days of an offset
// change, and any date the cache cannot place, go to mktime() itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

class LocalMidnightCache {
 public:
  // mktime() of 00:00:00 local time on a date (month from 1; out-of-range
  // fields normalised).
  using PlainMidnight = std::function<std::int64_t(int year, int month, int day)>;
  // The local clock's offset from UTC at an instant, in seconds: the local
  // time's fields read as if they were UTC, minus the instant. Nothing when
  // the conversion fails.
  using OffsetAt = std::function<std::optional<std::int64_t>(std::int64_t)>;

  LocalMidnightCache(PlainMidnight plain, OffsetAt offset_at);

  // Equal to plain(year, month, day) for every date.
  std::int64_t midnight(int year, int month, int day);

  // How often each way was taken: for tests and benchmarks.
  std::size_t arithmetic_answers() const { return arithmetic_answers_; }
  std::size_t plain_answers() const { return plain_answers_; }

 private:
  // Instants [first, last] over which the offset was seen constant. Only
  // midnights from `first` + kMargin to `last` - kMargin are answered.
  struct Span {
    std::int64_t first;
    std::int64_t last;
    std::int64_t offset;
  };

  enum class Lookup {
    kAnswered,    // by arithmetic
    kNearChange,  // too close to a change of offset: ask mktime()
    kUnknown,     // no span holds it yet
  };
  Lookup from_spans(std::int64_t local_seconds, std::int64_t& answer) const;
  const Span* span_holding(std::int64_t instant) const;
  std::optional<Span> learn_span(std::int64_t instant);

  PlainMidnight plain_;
  OffsetAt offset_at_;
  std::vector<Span> spans_;  // sorted by `first`
  std::int64_t longest_span_ = 0;
  mutable std::size_t last_hit_ = 0;
  std::size_t arithmetic_answers_ = 0;
  std::size_t plain_answers_ = 0;
};

}  // namespace platform
