// Any bytes as a zone file, and as the TZ rule of a zone file's footer:
// refused, or read without undefined behaviour into rules whose answers hold
// together: every offset within the bound the reader keeps to, every
// midnight an instant that shows 00:00:00 on its date by the rules' own
// offset, and every change a rule names inside the span asked for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dates/civil_date.h"
#include "dates/tz_rule.h"
#include "dates/zone_file.h"
#include "fuzz_support.h"

namespace {

using fuzz_support::require;

constexpr std::int64_t kFirstDay = dates::days_from_civil(1, 1, 1);
constexpr std::int64_t kLastDay = dates::days_from_civil(9999, 12, 31);
// Spread over the years the rules answer for, with days near the common
// ones (1900 to 2100) the most.
constexpr std::int64_t kFarDayStep = 997;
constexpr std::int64_t kNearDayStep = 13;

void check_day(const dates::ZoneRules& rules, std::int64_t day) {
  const dates::CivilDate civil = dates::civil_from_days(day);
  const dates::CalendarDate date{static_cast<int>(civil.year), civil.month,
                                 civil.day};
  const std::optional<std::int64_t> midnight = rules.midnight(date);
  if (!midnight) {
    return;
  }
  const std::optional<std::int64_t> offset = rules.utc_offset_at(*midnight);
  require(offset.has_value(), "a midnight's instant has an offset");
  require(*midnight + *offset == day * dates::kSecondsPerDay,
          "the midnight shows 00:00:00 on its date");
  require(*offset > -dates::kOffsetBound && *offset < dates::kOffsetBound,
          "offsets lie within the bound");
}

void check_zone(const dates::ZoneRules& rules) {
  for (std::int64_t day = kFirstDay; day <= kLastDay; day += kFarDayStep) {
    check_day(rules, day);
  }
  for (std::int64_t day = dates::days_from_civil(1900, 1, 1);
       day <= dates::days_from_civil(2100, 1, 1); day += kNearDayStep) {
    check_day(rules, day);
  }
  require(!rules.utc_offset_at(kFirstDay * dates::kSecondsPerDay - 1) &&
              !rules.midnight({10000, 1, 1}),
          "nothing is answered outside the years 1 to 9999");
}

void check_rule(const dates::TzRule& rule) {
  const std::int64_t from =
      dates::days_from_civil(2040, 1, 1) * dates::kSecondsPerDay;
  const std::int64_t to = from + 400 * dates::kSecondsPerDay;
  dates::ChangeInstants changes;
  rule.add_changes(from, to, changes);
  require(!changes.overflowed, "a year and a bit hold few changes");
  for (std::size_t i = 0; i < changes.count; ++i) {
    require(changes.at[i] > from && changes.at[i] <= to,
            "each change lies in the span asked for");
    const std::int64_t offset = rule.utc_offset_at(changes.at[i]);
    require(offset > -dates::kOffsetBound && offset < dates::kOffsetBound,
            "offsets lie within the bound");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (const std::optional<dates::ZoneRules> rules =
          dates::read_zone_file(data, size)) {
    check_zone(*rules);
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const std::optional<dates::TzRule> rule = dates::parse_tz_rule(text)) {
    check_rule(*rule);
  }
  return 0;
}
