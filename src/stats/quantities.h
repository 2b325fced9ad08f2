// The seventeen per-user quantities, one row each: how a user's value is
// read, the unit the report shows it in, its label in the report and its name
// in the JSON report. The statistics, both reports and the tests take them
// from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bbsfiles/user_record.h"

namespace stats {

// In the order the report shows them.
enum class Quantity : std::size_t {
  kAge,
  kLogons,
  kDaysSinceFirstLogon,
  kDaysSinceLastLogon,
  kTimeOnline,
  kModemSpeed,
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
  kRatio,
};

inline constexpr std::size_t kQuantityCount = 17;

constexpr std::size_t index_of(Quantity quantity) {
  return static_cast<std::size_t>(quantity);
}

// One user as the quantities read it. Times are seconds from 1970-01-01
// 00:00:00 UTC: `first_logon` is local midnight on the first-logon date, `now`
// the run's current time.
struct UserAt {
  const bbsfiles::UserRecord& record;
  std::int64_t first_logon;
  std::int64_t now;
};

// The unit a quantity is shown in, by the report and in JSON: its own, or
// one of `divisor` of its own, whose name the report writes after the
// figures and the JSON name ends in.
struct Unit {
  double divisor;
  std::string_view name;  // empty for the quantity's own unit
};

inline constexpr Unit kOwnUnit{1.0, ""};
inline constexpr Unit kHoursOfSeconds{3600.0, "hours"};
inline constexpr Unit kMegabytesOfKilobytes{1024.0, "megabytes"};

struct QuantityRow {
  Quantity quantity;
  // snake_case, without a unit (see json_name).
  std::string_view name;
  // The user's value, in the quantity's own unit.
  double (*value)(const UserAt& user);
  Unit shown_in;
  // The report's label; empty for a quantity the report shows beside
  // another's label ("Logons: ... in ... days").
  std::string_view label;
};

// Every quantity once, in the enum's order (checked where it is defined).
extern const std::array<QuantityRow, kQuantityCount> kQuantities;

inline const QuantityRow& row_of(Quantity quantity) {
  return kQuantities[index_of(quantity)];
}

// The quantity's name in the JSON report: its name, and the unit it is shown
// in where that is not its own (time_online_hours, upload_megabytes).
std::string json_name(const QuantityRow& row);

// The connection speed the statistics use for a raw modem speed: 0.8 x the
// speed from 9600 up.
double effective_speed(std::uint16_t modem_speed);

// One user's value of every quantity, indexed by Quantity (see UserAt for
// the times).
std::array<double, kQuantityCount> user_values(const bbsfiles::UserRecord& user,
                                               std::int64_t first_logon,
                                               std::int64_t now);

}  // namespace stats
