// Local midnight of a date, as mktime() gives it, without calling mktime()
// for every date.
//
// mktime() is slow: each call searches the zone's rules anew, through
// several local-time conversions. Between two changes of a zone's UTC
// offset, though, local midnight is plain arithmetic: the day's seconds
// minus the offset. The cache learns stretches of constant
// offset from the local-time conversion (localtime()), with the instants of
// the changes between them to the second, and answers a date by arithmetic
// when exactly one instant shows its midnight. Midnights that fall twice or
// never (a change at midnight), and dates it cannot place, go to mktime().
//
// It serves zone files only, and the tests compare it with mktime() on every
// day in every installed zone. On the benchmark's realistic list it takes
// 15 M instructions of 35 M off the run (callgrind), 1.1 to 1.3 ms.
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
  using PlainMidnight =
      std::function<std::int64_t(int year, int month, int day)>;
  // The local clock's offset from UTC at an instant, in seconds: the local
  // time's fields read as if they were UTC, minus the instant. Nothing when
  // the conversion fails.
  using OffsetAt = std::function<std::optional<std::int64_t>(std::int64_t)>;

  LocalMidnightCache(PlainMidnight plain, OffsetAt offset_at);

  // Equal to plain(year, month, day) for every date.
  std::int64_t midnight(int year, int month, int day);

  // How many dates were answered by arithmetic: for tests.
  std::size_t arithmetic_answers() const { return arithmetic_answers_; }

 private:
  // Instants [first, last] that all have `offset`. An end where the offset
  // changes is exact; elsewhere it is as far as the probing went.
  struct Span {
    std::int64_t first;
    std::int64_t last;
    std::int64_t offset;
  };

  std::optional<std::int64_t> by_arithmetic(std::int64_t local_seconds);
  std::optional<std::int64_t> first_unknown(std::int64_t from,
                                            std::int64_t to) const;
  bool learn_span(std::int64_t instant);
  std::int64_t walk(std::int64_t instant, std::int64_t offset,
                    std::int64_t direction) const;
  std::int64_t last_with_offset(std::int64_t known, std::int64_t changed,
                                std::int64_t offset) const;
  std::vector<Span>::const_iterator first_reaching(std::int64_t instant) const;

  PlainMidnight plain_;
  OffsetAt offset_at_;
  std::vector<Span> spans_;  // sorted by `first`; they may overlap
  std::int64_t longest_span_ = 0;
  std::size_t last_hit_ = 0;
  std::size_t arithmetic_answers_ = 0;
};

}  // namespace platform
