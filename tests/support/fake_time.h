// Stand-ins for the clock and the zone's rules: a clock that stands still,
// and local time at a fixed offset from UTC.
#pragma once

#include <cstdint>
#include <optional>

#include "dates/civil_date.h"
#include "dates/local_time.h"
#include "platform/clock.h"

namespace testing_support {

// A clock fixed at `now`, whose monotonic milliseconds move on by one at
// each reading and give the new value; set_milliseconds puts them where a
// test wants them.
class FakeClock : public platform::Clock {
 public:
  explicit FakeClock(std::int64_t now = 0) : now_(now) {}
  std::int64_t now() const override { return now_; }
  std::int64_t monotonic_milliseconds() const override {
    return ++milliseconds_;
  }
  void set_now(std::int64_t now) { now_ = now; }
  void set_milliseconds(std::int64_t ms) { milliseconds_ = ms; }

 private:
  std::int64_t now_;
  mutable std::int64_t milliseconds_ = 0;
};

// Local time that is UTC shifted by a fixed offset (no daylight saving), with
// mktime's normalisation of months and days.
class FixedOffsetLocalTime : public dates::LocalTime {
 public:
  explicit FixedOffsetLocalTime(std::int64_t utc_offset_seconds = 0)
      : utc_offset_seconds_(utc_offset_seconds) {}
  std::int64_t midnight(const dates::CalendarDate& date) const override {
    return dates::days_from_fields(date.year, date.month, date.day) *
               dates::kSecondsPerDay -
           utc_offset_seconds_;
  }
  std::optional<std::int64_t> utc_offset_at(std::int64_t) const override {
    return utc_offset_seconds_;
  }

 private:
  std::int64_t utc_offset_seconds_;
};

}  // namespace testing_support
