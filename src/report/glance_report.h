// The board at a glance (see stats/glance.h) as the reports show it: charts
// for the web page, block bars for the report's colour-coded forms, and the
// buckets for the JSON report.
#pragma once

#include <optional>
#include <ostream>
#include <vector>

#include "render/chart.h"
#include "report/json_report.h"
#include "stats/glance.h"

namespace report {

// Users by the year of their first logon (each year from the first with a
// user to the last, then "unknown" when some text names no date and "out of
// range" when some names a year no board saw), by the time since their last
// call, by their modem's recorded speed, the new users and the callers of the
// last 1, 7 and 30 days, and the users by the local hour and the weekday of
// their last call.
std::vector<render::Chart> glance_charts(const stats::Glance& glance);

// Each chart as colour-coded lines (CP437, CR LF) of block bars, at most
// kLongestBar blocks for the highest count, after an empty line: its title,
// then a line for each point with its label, its bar and its count, then
// its scale ("scale: 40 blocks = 12").
inline constexpr int kLongestBar = 40;
void write_chart_lines(std::ostream& out,
                       const std::vector<render::Chart>& charts);

// What changed since the run before (--history) as colour-coded lines (CP437,
// CR LF) after an empty line: a heading with that run's time, when the
// history gives it in the reports' form, then the users added and the calls;
// on a first run, a line that says there was none.
void write_since_previous_lines(std::ostream& out,
                                const std::optional<SincePrevious>& since);

}  // namespace report
