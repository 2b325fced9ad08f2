// Minimum, sum and maximum of the seventeen per-user quantities (see
// quantities.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "bbsfiles/user_record.h"
#include "stats/quantities.h"

namespace stats {

// One quantity's figures.
struct Statistic {
  // Smallest value taken in; +infinity before the first.
  double min = std::numeric_limits<double>::infinity();
  double sum =
      0.0;  // unused by the ratio, whose average comes from the kB sums
  // Largest value taken in; -infinity before the first.
  double max = -std::numeric_limits<double>::infinity();
};

// UserStatistics{} holds no user yet. Each figure is kept for all the
// quantities side by side, so that taking a user in runs over three arrays
// two quantities at a time rather than over one Statistic after another: the
// benchmark case statistics_side_by_side shows the gain. Built with
// VAVUVEVE_PLAIN_STATISTICS_SIDE_BY_SIDE, one Statistic follows another.
class UserStatistics {
 public:
  // A copy, const so that an assignment to it does not compile: figures are
  // changed through set().
  const Statistic operator[](Quantity q) const;
  void set(Quantity q, const Statistic& statistic);

  // Takes in one user's values, indexed by Quantity.
  void take_in(const std::array<double, kQuantityCount>& values);

 private:
  using Figures = std::array<double, kQuantityCount>;
  static constexpr Figures all(double value) {
    Figures figures{};
    for (double& figure : figures) {
      figure = value;
    }
    return figures;
  }

#if VAVUVEVE_PLAIN_STATISTICS_SIDE_BY_SIDE
  std::array<Statistic, kQuantityCount> statistics_{};
#else
  Figures min_ = all(Statistic{}.min);
  Figures sum_ = all(Statistic{}.sum);
  Figures max_ = all(Statistic{}.max);
#endif
};

}  // namespace stats
