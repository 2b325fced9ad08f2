#include "report/glance_report.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/colour_codes.h"

namespace report {
namespace {

constexpr char kBlock = '\xDB';  // CP437's full block

template <std::size_t N>
render::Chart banded(std::string title, const std::array<stats::Band, N>& bands,
                     const std::array<std::int64_t, N>& users) {
  render::Chart chart{std::move(title), {}};
  for (std::size_t i = 0; i < N; ++i) {
    chart.points.push_back({std::string(bands[i].label), users[i]});
  }
  return chart;
}

render::Chart first_logon_chart(const stats::Glance& glance) {
  render::Chart chart{"Users by year of first logon", {}};
  for (const stats::YearUsers& year : stats::years_with_users(glance)) {
    chart.points.push_back({std::to_string(year.year), year.users});
  }
  if (glance.first_logon_unknown > 0) {
    chart.points.push_back({"unknown", glance.first_logon_unknown});
  }
  if (glance.first_logon_out_of_range > 0) {
    chart.points.push_back({"out of range", glance.first_logon_out_of_range});
  }
  return chart;
}

render::Chart within_chart(
    std::string title,
    const std::array<std::int64_t, stats::kRecentDays.size()>& users) {
  render::Chart chart{std::move(title), {}};
  for (std::size_t i = 0; i < users.size(); ++i) {
    const int days = stats::kRecentDays[i];
    chart.points.push_back(
        {std::to_string(days) + (days == 1 ? " day" : " days"), users[i]});
  }
  return chart;
}

render::Chart hours_chart(const stats::Glance& glance) {
  render::Chart chart{"Users by hour of last call (local time)", {}};
  for (std::size_t hour = 0; hour < glance.last_call_hours.size(); ++hour) {
    chart.points.push_back(
        {std::to_string(hour), glance.last_call_hours[hour]});
  }
  return chart;
}

render::Chart weekdays_chart(const stats::Glance& glance) {
  render::Chart chart{"Users by weekday of last call", {}};
  for (std::size_t day = 0; day < stats::kWeekdays.size(); ++day) {
    chart.points.push_back({std::string(stats::kWeekdays[day].short_name),
                            glance.last_call_weekdays[day]});
  }
  return chart;
}

int bar_length(std::int64_t value, std::int64_t most) {
  if (value <= 0 || most <= 0) {
    return 0;
  }
  return std::max<int>(
      1, static_cast<int>((value * kLongestBar + most / 2) / most));
}

void write_chart(std::ostream& out, const render::Chart& chart) {
  std::size_t label_width = 0;
  std::int64_t most = 0;
  for (const render::ChartPoint& point : chart.points) {
    label_width = std::max(label_width, point.label.size());
    most = std::max(most, point.value);
  }
  out << kLineEnd << "  " << kHeading << chart.title << kText << kLineEnd;
  for (const render::ChartPoint& point : chart.points) {
    std::string label = point.label;
    label.resize(label_width, ' ');
    out << "    " << kLabel << label << ' ' << kBar
        << std::string(static_cast<std::size_t>(bar_length(point.value, most)),
                       kBlock)
        << ' ' << kCount << point.value << kText << kLineEnd;
  }
  out << "    " << kLabel << "scale: " << kLongestBar << " blocks = " << most
      << kText << kLineEnd;
}

// A figure's line: its label, padded to `label_width`, and its number.
void write_figure_line(std::ostream& out, std::string_view label,
                       std::size_t label_width, std::int64_t number) {
  std::string padded(label);
  padded.resize(std::max(label_width, label.size()), ' ');
  out << "    " << kLabel << padded << ' ' << kCount << number << kText
      << kLineEnd;
}

}  // namespace

std::vector<render::Chart> glance_charts(const stats::Glance& glance) {
  render::Chart last_call =
      banded("Users by last call", stats::kLastCallBands, glance.last_call);
  last_call.points.push_back(
      {std::string(stats::kNeverCalled), glance.never_called});
  std::vector<render::Chart> charts;
  charts.push_back(first_logon_chart(glance));
  charts.push_back(std::move(last_call));
  charts.push_back(banded("Users by recorded modem speed (bits/s)",
                          stats::kSpeedBands, glance.speeds));
  charts.push_back(
      within_chart("New users (first logon within)", glance.new_users));
  charts.push_back(within_chart("Callers (last call within)", glance.callers));
  charts.push_back(hours_chart(glance));
  charts.push_back(weekdays_chart(glance));
  return charts;
}

void write_chart_lines(std::ostream& out,
                       const std::vector<render::Chart>& charts) {
  for (const render::Chart& chart : charts) {
    write_chart(out, chart);
  }
}

void write_since_previous_lines(std::ostream& out,
                                const std::optional<SincePrevious>& since) {
  out << kLineEnd << "  " << kHeading << "Since the previous run";
  if (!since) {
    out << kText << kLineEnd << "    " << kLabel
        << "none: the history holds no run before this one" << kText
        << kLineEnd;
    return;
  }
  if (const std::optional<std::string> shown =
          shown_local_time(since->previous_run)) {
    out << " (" << *shown << ")";
  }
  out << kText << kLineEnd;
  const std::string_view users_added = "users added";
  write_figure_line(out, users_added, users_added.size(), since->users_added);
  write_figure_line(out, "calls", users_added.size(), since->calls);
}

}  // namespace report
