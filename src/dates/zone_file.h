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
  // date lies in the years above, neither their first day nor their last
  // (whose midnights may fall outside them); nothing otherwise.
  std::optional<std::int64_t> midnight(const CalendarDate& date) const;

 private:
  friend std::optional<ZoneRules> read_zone_file(const unsigned char*,
                                                 std::size_t);

  // The instants within a window that show a date's midnight: how many
  // stretches of constant offset hold one, and the last found.
  struct Midnights {
    std::int64_t local = 0;  // the midnight read as UTC
    std::int64_t found = 0;
    int count = 0;
    // The stretch of instants [start, end) at `offset`.
    void stretch(std::int64_t start, std::int64_t end, std::int64_t offset);
  };

  // Lists the footer's changes up to the table's end as transitions, so
  // that the dates of two-digit years are a binary search away.
  void table_footer();
  // Fills first_after_ from the transitions.
  void index_transitions();
  std::int64_t offset_at(std::int64_t instant) const;
  // offset_at() of an instant in [index_from_, kIndexEnd) before
  // footer_from_, from the index.
  std::int64_t indexed_offset_at(std::int64_t instant) const;
  void table_midnights(std::int64_t from, std::int64_t to,
                       Midnights& midnights) const;
  void rule_midnights(std::int64_t from, std::int64_t to,
                      Midnights& midnights) const;

  std::vector<std::int64_t> transitions_;  // instants, strictly rising
  std::vector<std::int64_t> offsets_;      // from each transition on
  std::int64_t initial_offset_ = 0;        // before the first
  // From footer_from_ on, when the file gives a rule and a transition.
  std::optional<TzRule> footer_;
  std::int64_t footer_from_ = 0;
  // For each stretch of 2^kIndexShift seconds from index_from_ on, the
  // index in transitions_ of the first transition after its start: an
  // instant's offset is then a step or two from there, not a binary search.
  std::vector<std::uint32_t> first_after_;
  std::int64_t index_from_ = 0;
};

// The rules of a zone file's bytes, or nothing when they are not a whole
// zone file this reader knows: damaged or short, with leap seconds, a
// footer it cannot read, or offsets beyond kOffsetBound.
std::optional<ZoneRules> read_zone_file(const unsigned char* bytes,
                                        std::size_t size);

}  // namespace dates
