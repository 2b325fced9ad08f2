// Minimum, sum and maximum of the seventeen per-user quantities, and the one
// table of those quantities that the statistics, the report and the tests
// share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "bbsfiles/user_record.h"

namespace stats {

// In the order the report shows them.
enum class Quantity : std::size_t {
  kAge,
  kLogons,
  kDaysSinceFirstLogon,
  kDaysSinceLastLogon,
  kTimeOnline,  // seconds
  kModemSpeed,  // effective speeds: 0.8 x the speed from 9600 up
  kEmailSent,
  kFeedbackSent,
  kMsgsPosted,
  kMsgsRead,
  kChainsRun,
  kGfilesRead,
  kUploads,
  kUploadKb,
  kDownloads,
  kDownloadKb,
  kRatio,  // upload_kb / download_kb, 1.0 when nothing was downloaded
};

inline constexpr std::size_t kQuantityCount = 17;

struct QuantityName {
  Quantity quantity;
  std::string_view name;
};

// Every quantity once, in order, with its snake_case name.
inline constexpr std::array<QuantityName, kQuantityCount> kQuantities = {{
    {Quantity::kAge, "age"},
    {Quantity::kLogons, "logons"},
    {Quantity::kDaysSinceFirstLogon, "days_since_first_logon"},
    {Quantity::kDaysSinceLastLogon, "days_since_last_logon"},
    {Quantity::kTimeOnline, "time_online"},
    {Quantity::kModemSpeed, "modem_speed"},
    {Quantity::kEmailSent, "email_sent"},
    {Quantity::kFeedbackSent, "feedback_sent"},
    {Quantity::kMsgsPosted, "msgs_posted"},
    {Quantity::kMsgsRead, "msgs_read"},
    {Quantity::kChainsRun, "chains_run"},
    {Quantity::kGfilesRead, "gfiles_read"},
    {Quantity::kUploads, "uploads"},
    {Quantity::kUploadKb, "upload_kb"},
    {Quantity::kDownloads, "downloads"},
    {Quantity::kDownloadKb, "download_kb"},
    {Quantity::kRatio, "ratio"},
}};

constexpr std::size_t index_of(Quantity quantity) {
  return static_cast<std::size_t>(quantity);
}

constexpr bool quantities_in_order() {
  for (std::size_t i = 0; i < kQuantityCount; ++i) {
    if (index_of(kQuantities[i].quantity) != i) {
      return false;
    }
  }
  return true;
}
static_assert(quantities_in_order(), "kQuantities follows the enum's order");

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

// The connection speed the statistics use for a raw modem speed.
double effective_speed(std::uint16_t modem_speed);

// One user's value of every quantity, indexed by Quantity. Times are seconds
// from 1970-01-01 00:00:00 UTC: `first_logon` is local midnight on the
// first-logon date, `now` the run's current time.
std::array<double, kQuantityCount> user_values(const bbsfiles::UserRecord& user,
                                               std::int64_t first_logon,
                                               std::int64_t now);

// Takes in one admitted user (see user_values for the times).
void add_user(UserStatistics& statistics, const bbsfiles::UserRecord& user,
              std::int64_t first_logon, std::int64_t now);

}  // namespace stats
