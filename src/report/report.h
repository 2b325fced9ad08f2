// The report file's text: a title, the user count and the statistics table,
// with the BBS's inline colour codes and CR LF line ends.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string_view>

#include "stats/statistics.h"

namespace report {

// Lines 1 to 3: the title with the system's name, the number of users, and
// the table heading.
void write_report_frame(std::ostream& out, std::string_view system_name,
                        std::int64_t user_count);

// What the report shows of one quantity: its minimum, average and maximum,
// in the unit its row shows it in (stats::QuantityRow::shown_in), as
// computed, before rounding.
struct Shown {
  double min;
  double ave;
  double max;
};

// Indexed by stats::Quantity (see stats::index_of).
using ShownValues = std::array<Shown, stats::kQuantityCount>;

// Every quantity's shown values. With no user they are all 0, the ratio's 1.
ShownValues shown_values(const stats::UserStatistics& statistics,
                         std::int64_t user_count);

// Lines 4 to 14: minimum, average and maximum of every quantity. With no
// user, every number shows as 0 and the ratios as 1.00.
void write_statistic_lines(std::ostream& out,
                           const stats::UserStatistics& statistics,
                           std::int64_t user_count);

}  // namespace report
