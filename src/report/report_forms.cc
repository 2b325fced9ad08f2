#include "report/report_forms.h"

#include <algorithm>
#include <sstream>

#include "report/csv_report.h"
#include "report/glance_report.h"
#include "report/prom_report.h"
#include "report/report.h"

namespace report {
namespace {

// The board's report, ended with the board at a glance when `with_glance`
// (and, with the history, what changed since the run before).
std::string coded_report(const Findings& found, bool with_glance) {
  std::ostringstream text;
  write_report_frame(text, found.system_name, found.user_count);
  write_statistic_lines(text, found.statistics, found.user_count);
  if (with_glance) {
    write_chart_lines(text, glance_charts(found.glance));
    if (found.with_history) {
      write_since_previous_lines(text, found.since_previous);
    }
  }
  return text.str();
}

// Whether `form` ends with the glance: as --charts asks.
bool ends_with_glance(render::Form form,
                      const std::vector<render::Form>& charted) {
  return std::find(charted.begin(), charted.end(), form) != charted.end();
}

// "Generated 2026-12-22 04:30 +01:00" from an ISO local time
// ("2026-12-22T04:30:07+01:00", or with Z), for the page's line.
std::string generated_line(const std::string& iso_time) {
  return "Generated " + shown_local_time(iso_time).value_or(iso_time);
}

// "20261222": the local date of an ISO local time, for the SAUCE record.
std::string sauce_date(const std::string& iso_time) {
  return iso_time.substr(0, 4) + iso_time.substr(5, 2) + iso_time.substr(8, 2);
}

}  // namespace

std::string generated_at(std::int64_t now, const dates::LocalTime& local_time) {
  return iso_local_time(now, local_time.utc_offset_at(now).value_or(0));
}

JsonReport json_report(const Findings& found) {
  return {found.system_name,   found.generated_at, found.user_count,
          found.statistics,    found.glance,       found.with_history,
          found.since_previous};
}

std::string ReportForms::bytes(const ReportForm& form) const {
  if (const Figures* figures = std::get_if<Figures>(&form)) {
    return figures_bytes(*figures);
  }
  return coded_bytes(std::get<render::Form>(form));
}

std::string ReportForms::figures_bytes(Figures figures) const {
  std::ostringstream out;
  switch (figures) {
    case Figures::kJson:
      write_json_report(out, json_report(found_));
      break;
    case Figures::kProm:
      write_prom_report(out, json_report(found_), found_.now);
      break;
    case Figures::kCsv:
      return csv_bytes();
  }
  return out.str();
}

std::string ReportForms::coded_bytes(render::Form coded) const {
  const std::string text =
      coded_report(found_, ends_with_glance(coded, how_.chart_forms));
  const std::string name = render::plain_title(found_.system_name);
  const std::string page_title = name + ": user statistics";
  const std::string generated = generated_line(found_.generated_at);
  const std::string date = sauce_date(found_.generated_at);
  render::FormSettings settings;
  settings.page = {page_title, generated};
  settings.sauce = {how_.sauce, name, date};
  if (coded == render::Form::kHtml) {
    settings.charts = glance_charts(found_.glance);
    settings.charts.insert(settings.charts.end(), found_.history_charts.begin(),
                           found_.history_charts.end());
  }
  std::ostringstream out;
  render::write_form(out, coded, text, how_.palette, settings);
  return out.str();
}

// The header, the runs before this one, and this run's row, made from its
// history line as the history will hold it.
std::string ReportForms::csv_bytes() const {
  std::ostringstream line;
  write_history_line(line, json_report(found_));
  return csv_header() + found_.history_csv_rows +
         csv_row(line.str()).value_or("");
}

}  // namespace report
