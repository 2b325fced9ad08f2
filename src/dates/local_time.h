// The local time zone's rules, as far as day counts need them: the instant a
// date's local midnight falls on, and the local clock's offset from UTC. Each
// platform gives them as its system knows them (posix_platform.h,
// windows_platform.h); tests use a zone of fixed offset.
#pragma once

#include <cstdint>
#include <optional>

#include "dates/civil_date.h"

namespace dates {

class LocalTime {
 public:
  virtual ~LocalTime() = default;
  // Seconds from 1970-01-01 00:00:00 UTC at 00:00:00 local time on `date`,
  // its fields normalised as mktime() normalises them (month 13 is January of
  // the next year, day 0 the last day of the month before).
  virtual std::int64_t midnight(const CalendarDate& date) const = 0;
  // The local clock's offset from UTC at an instant, in seconds (east
  // positive); nothing when it cannot be told.
  virtual std::optional<std::int64_t> utc_offset_at(
      std::int64_t instant) const = 0;
};

}  // namespace dates
