#include "report/csv_report.h"

#include <array>
#include <nlohmann/json.hpp>

#include "report/history.h"
#include "report/json_report.h"
#include "stats/quantities.h"

namespace report {
namespace {

// The figures of a quantity, in the history line's order; "avg" reads as
// "average" in the header.
constexpr std::array<std::string_view, 4> kFigureKeys = {"min", "avg", "max",
                                                         "total"};
constexpr std::array<std::string_view, 4> kFigureNames = {"min", "average",
                                                          "max", "total"};

// "2026-12-22 04:30:07" from "2026-12-22T04:30:07+01:00": the local date
// and time without the offset, as spreadsheets read a date and time.
std::string local_date_time(const std::string& generated_at) {
  if (generated_at.size() < 19 || generated_at[10] != 'T') {
    return generated_at;
  }
  return generated_at.substr(0, 10) + " " + generated_at.substr(11, 8);
}

// A figure as the line writes it; empty when it is not a number.
std::string figure_text(const nlohmann::json& figures, std::string_view key) {
  if (!figures.is_object()) {
    return "";
  }
  const auto figure = figures.find(key);
  if (figure == figures.end() || !figure->is_number()) {
    return "";
  }
  return figure->dump();
}

}  // namespace

std::string csv_cell(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(text);
  }
  std::string cell = "\"";
  for (const char c : text) {
    cell += c;
    if (c == '"') {
      cell += '"';
    }
  }
  return cell + "\"";
}

std::string csv_header() {
  std::string row = "date and time,users";
  for (const stats::QuantityRow& quantity : stats::kQuantities) {
    for (const std::string_view figure : kFigureNames) {
      row += ',';
      row += csv_cell(stats::json_name(quantity) + " " + std::string(figure));
    }
  }
  return row + "\r\n";
}

std::optional<std::string> csv_row(std::string_view history_line) {
  const nlohmann::json run =
      nlohmann::json::parse(history_line, nullptr, false);
  const std::optional<HistoryEntry> entry = history_entry_of(run);
  if (!entry) {
    return std::nullopt;
  }
  // history_entry_of found the statistics there.
  const nlohmann::json& statistics = *run.find(kStatisticsKey);
  std::string row = csv_cell(local_date_time(entry->generated_at)) + "," +
                    std::to_string(entry->user_count);
  for (const stats::QuantityRow& quantity : stats::kQuantities) {
    const auto figures = statistics.find(stats::json_name(quantity));
    for (const std::string_view key : kFigureKeys) {
      row += ',';
      if (figures != statistics.end()) {
        row += figure_text(*figures, key);
      }
    }
  }
  return row + "\r\n";
}

}  // namespace report
