/*
 * Computes the seventeen values the statistics keep for a user, and names them for JSON.
 * user_values() bundles the record and the two times into a UserAt, and values_of() passes it to
 * each row's reader, so slot i of the result comes from row i of the table. Code that indexes by
 * Quantity therefore depends on the rows' order, which is checked at compile time. Values stay in
 * their own units: the divisor in shown_in is not applied here.
 */
#include "stats/quantities.h"

#include <cmath>
#include <utility>

#include "dates/civil_date.h"

namespace stats {
namespace {

// The threshold itself is discounted: 9600 counts as 7680, less than 9599, which stays as it is.
constexpr std::uint16_t kSpeedDiscountFrom = 9600;
constexpr double kSpeedDiscount = 0.8;

using dates::days_between;

// Damaged records may hold NaN or an infinity here; neither has a meaning.
double finite_seconds(float seconds) {
  // A NaN or an infinity added to a running sum would keep it from ever being finite again; a 0
  // leaves the sum as it was.
  return std::isfinite(seconds) ? static_cast<double>(seconds) : 0.0;
}

// 1.0 when nothing was downloaded.
double ratio(std::uint32_t upload_kb, std::uint32_t download_kb) {
  // This also covers uploads without downloads: 500 kB against 0 gives 1.0, not infinity.
  if (download_kb == 0) {
    return 1.0;
  }
  return static_cast<double>(upload_kb) / static_cast<double>(download_kb);
}

}  // namespace

using Q = Quantity;

// Declared const in the header; constexpr here, so that its order is
// checked and user_values() can call each reader by name.
// clang-format off
constexpr std::array<QuantityRow, kQuantityCount> kQuantities = {{
    {Q::kAge, "age",
     [](const UserAt& u) -> double { return u.record.age; }, kOwnUnit, "Age"},
    {Q::kLogons, "logons",
     [](const UserAt& u) -> double { return u.record.logons; }, kOwnUnit, "Logons"},
    {Q::kDaysSinceFirstLogon, "days_since_first_logon",
     [](const UserAt& u) { return days_between(u.first_logon, u.now); }, kOwnUnit, ""},
    {Q::kDaysSinceLastLogon, "days_since_last_logon",
     [](const UserAt& u) { return days_between(std::int64_t{u.record.last_logon_time}, u.now); },
     kOwnUnit, "Last Online"},
    {Q::kTimeOnline, "time_online",
     [](const UserAt& u) { return finite_seconds(u.record.time_online); }, kHoursOfSeconds,
     "Time Online"},
    {Q::kModemSpeed, "modem_speed",
     [](const UserAt& u) { return effective_speed(u.record.modem_speed); }, kOwnUnit,
     "Modem Speed"},
    {Q::kEmailSent, "email_sent",
     [](const UserAt& u) -> double { return u.record.email_sent; }, kOwnUnit, "Email sent"},
    {Q::kFeedbackSent, "feedback_sent",
     [](const UserAt& u) -> double { return u.record.feedback_sent; }, kOwnUnit, "Feedback sent"},
    {Q::kMsgsPosted, "msgs_posted",
     [](const UserAt& u) -> double { return u.record.msgs_posted; }, kOwnUnit, "Msgs Posted"},
    {Q::kMsgsRead, "msgs_read",
     [](const UserAt& u) -> double { return u.record.msgs_read; }, kOwnUnit, "Msgs Read"},
    {Q::kChainsRun, "chains_run",
     [](const UserAt& u) -> double { return u.record.chains_run; }, kOwnUnit, "Chains Run"},
    {Q::kGfilesRead, "gfiles_read",
     [](const UserAt& u) -> double { return u.record.gfiles_read; }, kOwnUnit, "Gfiles Read"},
    {Q::kUploads, "uploads",
     [](const UserAt& u) -> double { return u.record.uploads; }, kOwnUnit, "Uploads"},
    {Q::kUploadKb, "upload",
     [](const UserAt& u) -> double { return u.record.upload_kb; }, kMegabytesOfKilobytes, ""},
    {Q::kDownloads, "downloads",
     [](const UserAt& u) -> double { return u.record.downloads; }, kOwnUnit, "Downloads"},
    {Q::kDownloadKb, "download",
     [](const UserAt& u) -> double { return u.record.download_kb; }, kMegabytesOfKilobytes, ""},
    {Q::kRatio, "ratio",
     [](const UserAt& u) { return ratio(u.record.upload_kb, u.record.download_kb); }, kOwnUnit,
     "Ratio"},
}};
// clang-format on

namespace {

constexpr bool rows_in_order() {
  for (std::size_t i = 0; i < kQuantityCount; ++i) {
    // A row left out is caught as well: the last element is then value-initialised, its quantity
    // is 0, and 0 is not 16.
    if (index_of(kQuantities[i].quantity) != i) {
      return false;
    }
  }
  return true;
}
static_assert(rows_in_order(), "the rows follow the enum's order");

// Each row's reader called as a constant, which the compiler can inline.
template <std::size_t... I>
std::array<double, kQuantityCount> values_of(const UserAt& user,
                                             std::index_sequence<I...>) {
  // The pack expands to one call per index, 0 to 16, so a new quantity needs a row and a higher
  // count but no change here.
  return {kQuantities[I].value(user)...};
}

}  // namespace

// The JSON key is built from the table, so renaming a row or a unit changes the report's keys.
std::string json_name(const QuantityRow& row) {
  std::string name(row.name);
  if (!row.shown_in.name.empty()) {
    name += '_';
    name += row.shown_in.name;
  }
  return name;
}

double effective_speed(std::uint16_t modem_speed) {
  const double speed = modem_speed;
  return modem_speed >= kSpeedDiscountFrom ? speed * kSpeedDiscount : speed;
}

std::array<double, kQuantityCount> user_values(const bbsfiles::UserRecord& user,
                                               std::int64_t first_logon,
                                               std::int64_t now) {
  // UserAt holds the record by reference; the temporary lasts only for this call, within which
  // `user` stays alive.
  return values_of({user, first_logon, now},
                   std::make_index_sequence<kQuantityCount>());
}

}  // namespace stats
