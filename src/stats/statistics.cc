#include "stats/statistics.h"

namespace stats {

namespace {

// The minimum and maximum follow the BBS's own comparisons: ties replace
// (which only a zero's sign shows). Written as `max > value ? max : value`,
// they compile to the processor's minimum and maximum, which take the second
// operand on a tie (no value here is NaN), rather than to a comparison and a
// branch or blend: the benchmark case statistics_min_max shows the gain.
// Built with VAVUVEVE_PLAIN_STATISTICS_MIN_MAX, they are written as the
// comparisons read.
constexpr bool kMinMaxInstructions = !VAVUVEVE_PLAIN_STATISTICS_MIN_MAX;

double new_max(double max, double value) {
  if (!kMinMaxInstructions) {
    return value >= max ? value : max;
  }
  return max > value ? max : value;
}

double new_min(double min, double value) {
  if (!kMinMaxInstructions) {
    return value <= min ? value : min;
  }
  return min < value ? min : value;
}

}  // namespace

#if VAVUVEVE_PLAIN_STATISTICS_SIDE_BY_SIDE

const Statistic UserStatistics::operator[](Quantity q) const {
  return statistics_[index_of(q)];
}

void UserStatistics::set(Quantity q, const Statistic& statistic) {
  statistics_[index_of(q)] = statistic;
}

void UserStatistics::take_in(const std::array<double, kQuantityCount>& values) {
  for (std::size_t i = 0; i < kQuantityCount; ++i) {
    Statistic& s = statistics_[i];
    s.max = new_max(s.max, values[i]);
    s.min = new_min(s.min, values[i]);
    if (i != index_of(Quantity::kRatio)) {
      s.sum += values[i];
    }
  }
}

#else

const Statistic UserStatistics::operator[](Quantity q) const {
  const std::size_t i = index_of(q);
  return {min_[i], sum_[i], max_[i]};
}

void UserStatistics::set(Quantity q, const Statistic& statistic) {
  const std::size_t i = index_of(q);
  min_[i] = statistic.min;
  sum_[i] = statistic.sum;
  max_[i] = statistic.max;
}

void UserStatistics::take_in(const std::array<double, kQuantityCount>& values) {
  for (std::size_t i = 0; i < kQuantityCount; ++i) {
    max_[i] = new_max(max_[i], values[i]);
    min_[i] = new_min(min_[i], values[i]);
  }
  // The ratio, last, keeps no sum: its average comes from the kB sums.
  static_assert(index_of(Quantity::kRatio) == kQuantityCount - 1);
  for (std::size_t i = 0; i < index_of(Quantity::kRatio); ++i) {
    sum_[i] += values[i];
  }
}

#endif

}  // namespace stats
