// The report put together from what the run found, once for every form and
// output: each asks it for its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "dates/local_time.h"
#include "render/chart.h"
#include "render/palette.h"
#include "render/render.h"
#include "report/figures.h"
#include "report/json_report.h"
#include "stats/glance.h"
#include "stats/statistics.h"

namespace report {

// What the run found: one scan, one instant, for every report.
struct Findings {
  const std::string& system_name;  // as Config.dat holds it, in CP437
  const stats::UserStatistics& statistics;
  const stats::Glance& glance;
  std::int64_t user_count;
  std::string generated_at;  // see iso_local_time
  std::int64_t now;          // the same instant, in seconds since 1970 UTC
  // The history's, with --history, and what changed since the run before
  // (none on a first run).
  std::vector<render::Chart> history_charts = {};
  bool with_history = false;
  std::optional<SincePrevious> since_previous = std::nullopt;
  // The csv form's rows of the runs before this one (csv_report.h), with
  // --history and that form.
  std::string history_csv_rows = {};
};

// How the reports are to look, as the command line asks.
struct Presentation {
  // The forms that end with the board at a glance as block bars (--charts);
  // of them the board's own adds, with the history, what changed since the
  // run before.
  std::vector<render::Form> chart_forms = {};
  bool sauce = true;  // the ans form's SAUCE record
  render::Palette palette = render::kDefaultPalette;
};

// The run's instant as the reports write it: local time and its offset.
std::string generated_at(std::int64_t now, const dates::LocalTime& local_time);

// The figures of the JSON report and of the history's line.
JsonReport json_report(const Findings& found);

// What a report is written as: a colour-coded text, or the figures.
using ReportForm = std::variant<render::Form, Figures>;

class ReportForms {
 public:
  ReportForms(const Findings& found, const Presentation& how)
      : found_(found), how_(how) {}

  // The report in `form`.
  std::string bytes(const ReportForm& form) const;

 private:
  std::string coded_bytes(render::Form coded) const;
  std::string figures_bytes(Figures figures) const;
  std::string csv_bytes() const;

  const Findings& found_;
  Presentation how_;
};

}  // namespace report
