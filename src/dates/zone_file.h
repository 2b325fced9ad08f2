// A zone file's rules (TZif, versions 1 to 3, as RFC 8536 lays them out):
// its changes of offset, read once, then each date's local midnight and
// each instant's offset by arithmetic and a binary search. Answers equal
// what the GNU C library's mktime() and localtime() give from the same
// file; where they would take a choice of their own (a midnight that falls
// twice or never), or lie outside what the reader knows, it answers nothing
// and the caller asks the C library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "dates/civil_date.h"
#include "dates/tz_rule.h"

namespace dates {

class ZoneRules {
 public:
  // The offset from UTC at an instant (seconds east), for instants of the
  // years kFirstRuleYear to kLastRuleYear; nothing outside them.
  std::optional<std::int64_t> utc_offset_at(std::int64_t instant) const;

  // The instant that shows 00:00:00 local time on `date` (its fields
  // normalised as days_from_fields() does), when exactly one does and the
  // date lies in the years above; nothing otherwise.
  std::optional<std::int64_t> midnight(const CalendarDate& date) const;

 private:
  friend std::optional<ZoneRules> read_zone_file(const unsigned char*,
                                                 std::size_t);

  std::int64_t offset_at(std::int64_t instant) const;
  void add_changes(std::int64_t from, std::int64_t to,
                   ChangeInstants& changes) const;

  std::vector<std::int64_t> transitions_;  // instants, strictly rising
  std::vector<std::int64_t> offsets_;      // from each transition on
  std::int64_t initial_offset_ = 0;        // before the first
  // After the last transition, when the file gives a rule.
  std::optional<TzRule> footer_;
};

// The rules of a zone file's bytes, or nothing when they are not a whole
// zone file this reader knows: damaged or short, with leap seconds, a
// footer it cannot read, or offsets beyond kOffsetBound.
std::optional<ZoneRules> read_zone_file(const unsigned char* bytes,
                                        std::size_t size);

}  // namespace dates
