// A POSIX TZ rule string, as a zone file's last line gives the zone's rules
// after its last listed change ("CET-1CEST,M3.5.0,M10.5.0/3"), and the
// offset from UTC it gives an instant, worked out as the GNU C library works
// it out, so that answers from it equal localtime()'s and mktime()'s.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dates {

// The years whose instants the zone's rules answer for; outside them the
// caller asks the C library.
inline constexpr std::int64_t kFirstRuleYear = 1;
inline constexpr std::int64_t kLastRuleYear = 9999;

// Every offset from UTC the readers take lies strictly within this many
// seconds either side: a local date's midnight lies within it of the same
// date's midnight in UTC.
inline constexpr std::int64_t kOffsetBound = std::int64_t{26} * 3600;

// Instants where a zone's offset may change, at most kCapacity of them; one
// more is not kept, and `overflowed` tells.
struct ChangeInstants {
  static constexpr std::size_t kCapacity = 24;
  std::array<std::int64_t, kCapacity> at{};
  std::size_t count = 0;
  bool overflowed = false;
  void add(std::int64_t instant) {
    if (count == kCapacity) {
      overflowed = true;
      return;
    }
    at[count++] = instant;
  }
};

// The day a change falls on: Jn (1 to 365, February 29th never counted), n
// (0 to 365, counted from January 1st as 0) or Mm.w.d (weekday d, 0 for
// Sunday, of week w of month m; week 5 is the month's last such weekday).
struct RuleDay {
  enum class Kind { kJulian, kZeroBased, kMonthWeekDay };
  Kind kind = Kind::kJulian;
  int day = 1;  // n of Jn and n; d of Mm.w.d
  int month = 1;
  int week = 1;
  // The local time of day of the change, 2:00 unless given; it may be
  // negative or run past 24 hours (-1, 25, 167).
  std::int64_t seconds = std::int64_t{2} * 3600;
};

struct DaylightSaving {
  std::int64_t offset;  // from UTC, seconds east
  RuleDay start;        // in standard time
  RuleDay end;          // in daylight-saving time
};

struct TzRule {
  std::int64_t standard_offset = 0;  // from UTC, seconds east
  std::optional<DaylightSaving> daylight;

  // The offset at an instant of the years kFirstRuleYear to kLastRuleYear.
  // Each year's two changes are those of the instant's year in UTC, as the
  // GNU C library takes them.
  std::int64_t utc_offset_at(std::int64_t instant) const;

  // Adds each instant in (from, to] at which utc_offset_at() may change;
  // both lie within the years the rules answer for.
  void add_changes(std::int64_t from, std::int64_t to,
                   ChangeInstants& changes) const;
};

// The rule a text gives, or nothing when the text is not one this reader
// knows to the end: a standard name and offset, and optionally a
// daylight-saving name, offset (one hour ahead unless given) and the two
// changes. A daylight-saving name without its changes is refused (the C
// library would take them from elsewhere).
std::optional<TzRule> parse_tz_rule(std::string_view text);

}  // namespace dates
