#include "report/json_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "charset/cp437.h"
#include "dates/civil_date.h"
#include "messages/reasons.h"
#include "report/report.h"

namespace report {
namespace {

using dates::kSecondsPerDay;

std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return quotient * divisor > value ? quotient - 1 : quotient;
}

nlohmann::ordered_json shown_json(const Shown& shown, bool any_user) {
  if (!any_user) {
    return {{"min", nullptr}, {"avg", nullptr}, {"max", nullptr}};
  }
  return {{"min", shown.min}, {"avg", shown.ave}, {"max", shown.max}};
}

template <std::size_t N>
nlohmann::ordered_json banded_json(const std::array<stats::Band, N>& bands,
                                   const std::array<std::int64_t, N>& users) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < N; ++i) {
    list.push_back({{"band", bands[i].label}, {"users", users[i]}});
  }
  return list;
}

nlohmann::ordered_json within_json(
    const std::array<std::int64_t, stats::kRecentDays.size()>& users) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < users.size(); ++i) {
    list.push_back(
        {{"within_days", stats::kRecentDays[i]}, {"users", users[i]}});
  }
  return list;
}

nlohmann::ordered_json hours_json(const stats::Glance& glance) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (std::size_t hour = 0; hour < glance.last_call_hours.size(); ++hour) {
    list.push_back({{"hour", hour}, {"users", glance.last_call_hours[hour]}});
  }
  return list;
}

nlohmann::ordered_json weekdays_json(const stats::Glance& glance) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (std::size_t day = 0; day < stats::kWeekdays.size(); ++day) {
    list.push_back({{"weekday", stats::kWeekdays[day].name},
                    {"users", glance.last_call_weekdays[day]}});
  }
  return list;
}

nlohmann::ordered_json since_json(const std::optional<SincePrevious>& since) {
  if (!since) {
    return nullptr;
  }
  return {{"users_added", since->users_added},
          {"calls", since->calls},
          {"previous_run", since->previous_run}};
}

nlohmann::ordered_json glance_json(const JsonReport& report) {
  const stats::Glance& glance = report.glance;
  nlohmann::ordered_json years = nlohmann::ordered_json::array();
  for (const stats::YearUsers& year : stats::years_with_users(glance)) {
    years.push_back({{"year", year.year}, {"users", year.users}});
  }
  nlohmann::ordered_json last_call =
      banded_json(stats::kLastCallBands, glance.last_call);
  last_call.push_back(
      {{"band", stats::kNeverCalled}, {"users", glance.never_called}});
  nlohmann::ordered_json figures = {
      {"first_logon_years", years},
      {"first_logon_unknown", glance.first_logon_unknown},
      {"first_logon_out_of_range", glance.first_logon_out_of_range},
      {"last_call", last_call},
      {"modem_speeds", banded_json(stats::kSpeedBands, glance.speeds)},
      {"new_users", within_json(glance.new_users)},
      {"callers", within_json(glance.callers)},
      {"last_call_hours", hours_json(glance)},
      {"last_call_weekdays", weekdays_json(glance)},
  };
  if (report.with_history) {
    figures["since_previous_run"] = since_json(report.since_previous);
  }
  return figures;
}

}  // namespace

std::string iso_local_time(std::int64_t instant, std::int64_t utc_offset) {
  if (utc_offset % 60 != 0) {
    // RFC 3339 offsets stop at minutes: the local clock could not be shown
    // with its own offset without naming another instant.
    return iso_local_time(instant, 0).substr(0, 19) + "Z";
  }
  const std::int64_t local = instant + utc_offset;
  const std::int64_t days = floor_div(local, kSecondsPerDay);
  const std::int64_t second_of_day = local - days * kSecondsPerDay;
  const dates::CivilDate date = dates::civil_from_days(days);
  const std::int64_t offset_minutes =
      (utc_offset < 0 ? -utc_offset : utc_offset) / 60;
  std::array<char, 64> text{};
  // 64 bytes hold the text even with the widest year and offset, so the
  // count snprintf() returns says nothing we need.
  static_cast<void>(std::snprintf(
      text.data(), text.size(),
      "%04lld-%02d-%02dT%02lld:%02lld:%02lld%c%02lld:%02lld",
      static_cast<long long>(date.year), date.month, date.day,
      static_cast<long long>(second_of_day / 3600),
      static_cast<long long>(second_of_day / 60 % 60),
      static_cast<long long>(second_of_day % 60), utc_offset < 0 ? '-' : '+',
      static_cast<long long>(offset_minutes / 60),
      static_cast<long long>(offset_minutes % 60)));
  return text.data();
}

std::optional<std::string> shown_local_time(std::string_view iso_time) {
  // Digits where the form has a 9, the rest as it stands.
  constexpr std::string_view kForm = "9999-99-99T99:99:99";
  constexpr std::string_view kOffsetForm = "+99:99";
  const auto fits = [iso_time](std::string_view form, std::size_t at) {
    for (std::size_t i = 0; i < form.size(); ++i) {
      const char c = iso_time[at + i];
      const bool digit = c >= '0' && c <= '9';
      if (form[i] == '9' ? !digit
                         : c != form[i] && !(form[i] == '+' && c == '-')) {
        return false;
      }
    }
    return true;
  };
  const std::string_view zone =
      iso_time.substr(std::min(iso_time.size(), kForm.size()));
  if (iso_time.size() < kForm.size() || !fits(kForm, 0) ||
      (zone != "Z" && (zone.size() != kOffsetForm.size() ||
                       !fits(kOffsetForm, kForm.size())))) {
    return std::nullopt;
  }
  return std::string(iso_time.substr(0, 10)) + " " +
         std::string(iso_time.substr(11, 5)) + " " +
         (zone == "Z" ? std::string("UTC") : std::string(zone));
}

namespace {

// The figures of every quantity by its JSON name; with `totals`, each
// quantity's sum in its unit too.
nlohmann::ordered_json statistics_json(const JsonReport& report, bool totals) {
  const ShownValues shown = shown_values(report.statistics, report.user_count);
  nlohmann::ordered_json statistics = nlohmann::ordered_json::object();
  for (const stats::QuantityRow& quantity : stats::kQuantities) {
    nlohmann::ordered_json figures = shown_json(
        shown[stats::index_of(quantity.quantity)], report.user_count > 0);
    if (totals) {
      figures[kTotalKey] = quantity.quantity == stats::Quantity::kRatio
                               ? nlohmann::ordered_json(nullptr)
                               : nlohmann::ordered_json(
                                     report.statistics[quantity.quantity].sum /
                                     quantity.shown_in.divisor);
    }
    statistics[stats::json_name(quantity)] = std::move(figures);
  }
  return statistics;
}

}  // namespace

void write_history_line(std::ostream& out, const JsonReport& report) {
  const nlohmann::ordered_json line = {
      {"program", messages::kProgramName},
      {"version", messages::kVersion},
      {kGeneratedAtKey, report.generated_at},
      {kUserCountKey, report.user_count},
      {kStatisticsKey, statistics_json(report, true)},
  };
  out << line.dump(-1, ' ', false,
                   nlohmann::ordered_json::error_handler_t::replace)
      << '\n';
}

void write_json_report(std::ostream& out, const JsonReport& report) {
  const nlohmann::ordered_json statistics = statistics_json(report, false);
  const nlohmann::ordered_json document = {
      {"program", messages::kProgramName},
      {"version", messages::kVersion},
      {"system_name", charset::cp437_to_utf8(report.system_name)},
      {kGeneratedAtKey, report.generated_at},
      {kUserCountKey, report.user_count},
      {kStatisticsKey, statistics},
      {"at_a_glance", glance_json(report)},
  };
  // Replacing bad UTF-8 never comes into play (the name arrives converted),
  // but it keeps dump() from throwing.
  out << document.dump(2, ' ', false,
                       nlohmann::ordered_json::error_handler_t::replace)
      << '\n';
}

}  // namespace report
