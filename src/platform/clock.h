// What time it is, as the system tells it: the time of day that day counts
// run to, and a monotonic count for the intervals between progress lines.
// The real clocks are in posix_platform.h and windows_platform.h; tests use
// a fake.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds from 1970-01-01 00:00:00 UTC.
  virtual std::int64_t now() const = 0;
  // Milliseconds from any fixed start, never going back.
  virtual std::int64_t monotonic_milliseconds() const = 0;
};

}  // namespace platform
