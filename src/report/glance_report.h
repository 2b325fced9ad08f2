// The board at a glance (see stats/glance.h) as the reports show it: charts
// for the web page, block bars for the report's forms off the board, and
// the buckets for the JSON report.
#pragma once

#include <ostream>
#include <vector>

#include "render/chart.h"
#include "stats/glance.h"

namespace report {

// Users by the year of their first logon (each year from the first with a
// user to the last, then "unknown" when some text names no date), by the
// time since their last call, and by their modem's speed.
std::vector<render::Chart> glance_charts(const stats::Glance& glance);

// Each chart as colour-coded lines (CP437, CR LF) of block bars, at most
// kLongestBar blocks for the highest count, after an empty line: its title,
// then a line for each point with its label, its bar and its count.
inline constexpr int kLongestBar = 40;
void write_chart_lines(std::ostream& out,
                       const std::vector<render::Chart>& charts);

}  // namespace report
