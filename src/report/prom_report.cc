#include "report/prom_report.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "charset/cp437.h"
#include "dates/civil_date.h"
#include "messages/reasons.h"
#include "report/report.h"
#include "stats/glance.h"
#include "stats/quantities.h"

namespace report {
namespace {

// A quantity as a gauge family: its name after vavuveve_, what one of its
// own units is in the base unit the name ends in, and its help.
struct PromQuantity {
  std::string_view name;
  double base_units_per_own_unit;
  std::string_view help;
};

constexpr double kBytesPerKilobyte = 1024.0;
constexpr double kBitsPerByte = 8.0;
constexpr double kSecondsPerDay = static_cast<double>(dates::kSecondsPerDay);

// Indexed by stats::Quantity.
constexpr std::array<PromQuantity, stats::kQuantityCount> kPromQuantities = {{
    {"age_years", 1.0, "Users' age in years"},
    {"logons", 1.0, "Logons per user"},
    {"since_first_logon_seconds", kSecondsPerDay,
     "Time since a user's first logon (local midnight of its date)"},
    {"since_last_logon_seconds", kSecondsPerDay,
     "Time since a user's last logon"},
    {"time_online_seconds", 1.0, "Time online per user"},
    // Bytes, as Prometheus names data: its lint refuses bits.
    {"modem_speed_bytes_per_second", 1.0 / kBitsPerByte,
     "Connection speed per user: the modem's, 0.8 of it from 9600 up"},
    {"email_sent", 1.0, "Email sent per user"},
    {"feedback_sent", 1.0, "Feedback sent per user"},
    {"msgs_posted", 1.0, "Messages posted per user"},
    {"msgs_read", 1.0, "Messages read per user"},
    {"chains_run", 1.0, "Chains run per user"},
    {"gfiles_read", 1.0, "G-files read per user"},
    {"uploads", 1.0, "Uploads per user"},
    {"uploaded_bytes", kBytesPerKilobyte, "Bytes uploaded per user"},
    {"downloads", 1.0, "Downloads per user"},
    {"downloaded_bytes", kBytesPerKilobyte, "Bytes downloaded per user"},
    {"upload_download_ratio", 1.0,
     "Uploaded to downloaded kilobytes per user; the average is the ratio "
     "of the sums"},
}};

constexpr std::string_view kNamespace = "vavuveve_";

// A sample's value as Go's ParseFloat reads it: the shortest text that
// gives the same double, or +Inf, -Inf, NaN.
std::string number(double value) {
  if (std::isnan(value)) {
    return "NaN";
  }
  if (std::isinf(value)) {
    return value > 0 ? "+Inf" : "-Inf";
  }
  std::array<char, 32> text{};
  const std::to_chars_result done =
      std::to_chars(text.data(), text.data() + text.size(), value);
  return std::string(text.data(), done.ptr);
}

void write_family_head(std::ostream& out, std::string_view name,
                       std::string_view help) {
  out << "# HELP " << kNamespace << name << ' ' << help << ".\n";
  out << "# TYPE " << kNamespace << name << " gauge\n";
}

void write_sample(std::ostream& out, std::string_view name,
                  std::string_view label, std::string_view label_value,
                  double value) {
  out << kNamespace << name;
  if (!label.empty()) {
    out << '{' << label << "=\"" << prom_label_value(label_value) << "\"}";
  }
  out << ' ' << number(value) << '\n';
}

void write_gauge(std::ostream& out, std::string_view name,
                 std::string_view help, double value) {
  write_family_head(out, name, help);
  write_sample(out, name, "", "", value);
}

void write_info(std::ostream& out, std::string_view name, std::string_view help,
                std::string_view label, std::string_view label_value) {
  write_family_head(out, name, help);
  write_sample(out, name, label, label_value, 1.0);
}

void write_quantities(std::ostream& out, const JsonReport& report) {
  const ShownValues shown = shown_values(report.statistics, report.user_count);
  for (const stats::QuantityRow& row : stats::kQuantities) {
    const std::size_t i = stats::index_of(row.quantity);
    const PromQuantity& prom = kPromQuantities[i];
    const double scale = row.shown_in.divisor * prom.base_units_per_own_unit;
    write_family_head(
        out, prom.name,
        std::string(prom.help) + ": min, avg and max over the users");
    write_sample(out, prom.name, "stat", "min", shown[i].min * scale);
    write_sample(out, prom.name, "stat", "avg", shown[i].ave * scale);
    write_sample(out, prom.name, "stat", "max", shown[i].max * scale);
  }
}

// One sample for each band of the family `name`, labelled band="...".
template <std::size_t N>
void write_bands(std::ostream& out, std::string_view name,
                 const std::array<stats::Band, N>& bands,
                 const std::array<std::int64_t, N>& users) {
  for (std::size_t i = 0; i < N; ++i) {
    write_sample(out, name, "band", bands[i].label,
                 static_cast<double>(users[i]));
  }
}

// One sample for each window of the last days, labelled within_days="D".
void write_recent(
    std::ostream& out, std::string_view name, std::string_view help,
    const std::array<std::int64_t, stats::kRecentDays.size()>& users) {
  write_family_head(out, name, help);
  for (std::size_t i = 0; i < users.size(); ++i) {
    write_sample(out, name, "within_days",
                 std::to_string(stats::kRecentDays[i]),
                 static_cast<double>(users[i]));
  }
}

// The new users and callers of the last days, and when the callers last
// called, by the hour and weekday of the run's zone.
void write_callers(std::ostream& out, const stats::Glance& glance) {
  write_recent(out, "new_users", "Users whose first logon was within the days",
               glance.new_users);
  write_recent(out, "callers", "Users whose last call was within the days",
               glance.callers);
  write_family_head(out, "users_by_last_call_hour",
                    "Users by the local hour of their last call");
  for (std::size_t hour = 0; hour < glance.last_call_hours.size(); ++hour) {
    write_sample(out, "users_by_last_call_hour", "hour", std::to_string(hour),
                 static_cast<double>(glance.last_call_hours[hour]));
  }
  write_family_head(out, "users_by_last_call_weekday",
                    "Users by the local weekday of their last call");
  for (std::size_t day = 0; day < stats::kWeekdays.size(); ++day) {
    write_sample(out, "users_by_last_call_weekday", "weekday",
                 stats::kWeekdays[day].name,
                 static_cast<double>(glance.last_call_weekdays[day]));
  }
}

// With the history, what changed since the run before; nothing on a first
// run.
void write_since_previous(std::ostream& out, const JsonReport& report) {
  if (!report.since_previous) {
    return;
  }
  write_gauge(out, "users_added_since_previous_run",
              "Users added since the run before (negative when removed)",
              static_cast<double>(report.since_previous->users_added));
  write_gauge(out, "calls_since_previous_run", "Calls since the run before",
              static_cast<double>(report.since_previous->calls));
}

void write_glance(std::ostream& out, const stats::Glance& glance) {
  const std::vector<stats::YearUsers> years = stats::years_with_users(glance);
  if (!years.empty()) {
    write_family_head(out, "users_by_first_logon_year",
                      "Users by the year of their first logon");
    for (const stats::YearUsers& year : years) {
      write_sample(out, "users_by_first_logon_year", "year",
                   std::to_string(year.year), static_cast<double>(year.users));
    }
  }
  write_gauge(out, "users_first_logon_unknown",
              "Users whose first-logon text names no date",
              static_cast<double>(glance.first_logon_unknown));
  write_gauge(out, "users_first_logon_out_of_range",
              "Users whose first-logon year is after the run's or before 1978",
              static_cast<double>(glance.first_logon_out_of_range));
  write_family_head(out, "users_by_last_call",
                    "Users by the time since their last call");
  write_bands(out, "users_by_last_call", stats::kLastCallBands,
              glance.last_call);
  write_sample(out, "users_by_last_call", "band", stats::kNeverCalled,
               static_cast<double>(glance.never_called));
  write_family_head(out, "users_by_modem_speed",
                    "Users by their modem's speed in bits per second");
  write_bands(out, "users_by_modem_speed", stats::kSpeedBands, glance.speeds);
}

}  // namespace

std::string prom_label_value(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '"') {
      escaped += "\\\"";
    } else if (c == '\n') {
      escaped += "\\n";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

void write_prom_report(std::ostream& out, const JsonReport& report,
                       std::int64_t last_run) {
  write_info(out, "build_info", "The program's version", "version",
             messages::kVersion);
  write_info(out, "board_info", "The board's name, as Config.dat holds it",
             "name", charset::cp437_to_utf8(report.system_name));
  write_gauge(out, "last_run_timestamp_seconds",
              "When the figures were taken, in seconds since 1970",
              static_cast<double>(last_run));
  write_gauge(out, "users", "Users counted",
              static_cast<double>(report.user_count));
  if (report.user_count > 0) {
    write_quantities(out, report);
  }
  write_glance(out, report.glance);
  write_callers(out, report.glance);
  write_since_previous(out, report);
}

}  // namespace report
