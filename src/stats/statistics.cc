#include "stats/statistics.h"

namespace stats {

void UserStatistics::set(Quantity q, const Statistic& statistic) {
  const std::size_t i = index_of(q);
  min_[i] = statistic.min;
  sum_[i] = statistic.sum;
  max_[i] = statistic.max;
}

// The minimum and maximum follow the BBS's own comparisons: ties replace
// (which only a zero's sign shows). Written so as to compile to the
// processor's minimum and maximum, which take the second operand on a tie;
// no value here is NaN. On the benchmark's realistic list, 2.9 M
// instructions fewer than `values[i] >= max_[i] ? ...` (callgrind), about
// 0.3 ms.
void UserStatistics::take_in(const std::array<double, kQuantityCount>& values) {
  for (std::size_t i = 0; i < kQuantityCount; ++i) {
    max_[i] = max_[i] > values[i] ? max_[i] : values[i];
    min_[i] = min_[i] < values[i] ? min_[i] : values[i];
  }
  // The ratio, last, keeps no sum: its average comes from the kB sums.
  static_assert(index_of(Quantity::kRatio) == kQuantityCount - 1);
  for (std::size_t i = 0; i < index_of(Quantity::kRatio); ++i) {
    sum_[i] += values[i];
  }
}

void add_user(UserStatistics& statistics, const bbsfiles::UserRecord& user,
              std::int64_t first_logon, std::int64_t now) {
  statistics.take_in(user_values(user, first_logon, now));
}

}  // namespace stats
