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
// day in every installed zone. What it spares shows in the benchmark case
// midnight_cache (a list of dates from 1985 on, in a zone with daylight
// saving); built with VAVUVEVE_PLAIN_MIDNIGHT_CACHE, the POSIX platform asks
// mktime() for every date.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "dates/civil_date.h"
#include "dates/local_time.h"

namespace platform {

class LocalMidnightCache {
 public:
  // `plain` gives the midnights the cache must equal and the offsets it
  // learns from (mktime() and localtime()); it must outlive the cache.
  explicit LocalMidnightCache(const dates::LocalTime& plain) : plain_(plain) {}

  // Equal to plain.midnight(date) for every date.
  std::int64_t midnight(const dates::CalendarDate& date);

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

  const dates::LocalTime& plain_;
  std::vector<Span> spans_;  // sorted by `first`; they may overlap
  std::int64_t longest_span_ = 0;
  std::size_t last_hit_ = 0;
  std::size_t arithmetic_answers_ = 0;
};

}  // namespace platform
