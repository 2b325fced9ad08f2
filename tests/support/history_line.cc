#include "support/history_line.h"

#include <array>
#include <sstream>

#include "report/json_report.h"
#include "stats/glance.h"
#include "stats/statistics.h"

namespace testing_support {

std::string history_line(const std::string& generated_at, std::int64_t users,
                         double logons) {
  stats::UserStatistics statistics{};
  std::array<double, stats::kQuantityCount> values{};
  values[stats::index_of(stats::Quantity::kLogons)] = logons;
  for (std::int64_t i = 0; i < users; ++i) {
    statistics.take_in(values);
  }
  const stats::Glance glance;
  std::ostringstream out;
  report::write_history_line(
      out, {"Board", generated_at, users, statistics, glance});
  return out.str();
}

}  // namespace testing_support
