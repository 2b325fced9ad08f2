// The report's figures as JSON, for scripts and web pages: the values as
// computed, in the report's units, before any rounding.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "stats/glance.h"
#include "stats/statistics.h"

namespace report {

// "2026-12-22T06:30:00+01:00": an instant as local time with its offset from
// UTC (east positive), to the second. An offset that is not a whole number
// of minutes cannot be written so: the instant is then given in UTC,
// "2026-12-22T05:30:00Z".
std::string iso_local_time(std::int64_t instant, std::int64_t utc_offset);

// "2026-12-22 06:30 +01:00" ("2026-12-22 05:30 UTC" for Z): a time of that
// form as the reports show it to a reader; none for a text of another form,
// such as a history's line edited by hand.
std::optional<std::string> shown_local_time(std::string_view iso_time);

// What changed since the run before, from the history (--history).
struct SincePrevious {
  std::int64_t users_added;  // negative when users were removed
  std::int64_t calls;        // as the page's "Calls per night" counts them
  std::string previous_run;  // that run's generated_at
};

struct JsonReport {
  std::string_view system_name;  // as Config.dat holds it, in CP437
  std::string generated_at;      // see iso_local_time
  std::int64_t user_count;
  const stats::UserStatistics& statistics;
  const stats::Glance& glance;
  // With --history: what changed since the run before, none on a first run.
  bool with_history = false;
  std::optional<SincePrevious> since_previous = std::nullopt;
};

// One object: program, version, system_name (UTF-8), generated_at,
// user_count, per quantity {"min", "avg", "max"}, null when no user
// counts, and the board at a glance: the users in each bucket (with the
// history, what changed since the run before, or null). The layout is
// described in docs/report.schema.json.
void write_json_report(std::ostream& out, const JsonReport& report);

// The run's line for the history (see history.h): program, version,
// generated_at, user_count, and per quantity {"min", "avg", "max", "total"}
// in the report's units (null but the total when no user counts; the
// ratio's total always null, a sum of ratios meaning nothing), on one line
// that ends with LF. The layout is described in docs/history.schema.json.
void write_history_line(std::ostream& out, const JsonReport& report);

// The keys of the fields the history's reader (history.h) takes from a
// run's line: those the JSON report shares, and each quantity's total.
inline constexpr std::string_view kGeneratedAtKey = "generated_at";
inline constexpr std::string_view kUserCountKey = "user_count";
inline constexpr std::string_view kStatisticsKey = "statistics";
inline constexpr std::string_view kTotalKey = "total";

}  // namespace report
