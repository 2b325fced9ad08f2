// The report put together from what the run found, once for every form and
// output: each asks it for its bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dates/local_time.h"
#include "render/chart.h"
#include "render/palette.h"
#include "render/render.h"
#include "report/figures_form.h"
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
  // The history's, with --history.
  std::vector<render::Chart> history_charts = {};
  // The csv form's rows of the runs before this one (csv_report.h), with
  // --history and that form.
  std::string history_csv_rows = {};
};

// How the reports are to look, as the command line asks.
struct Presentation {
  bool charts = false;  // the board at a glance as block bars (--charts)
  bool sauce = true;    // the ans form's SAUCE record
  render::Palette palette = render::kDefaultPalette;
};

// The run's instant as the reports write it: local time and its offset.
std::string generated_at(std::int64_t now, const dates::LocalTime& local_time);

// The figures of the JSON report and of the history's line.
JsonReport json_report(const Findings& found);

class ReportForms {
 public:
  ReportForms(const Findings& found, const Presentation& how)
      : found_(found), how_(how) {}

  // The report in the form `coded` writes, or, with none, in `figures`.
  std::string bytes(const std::optional<render::Form>& coded,
                    FiguresForm figures = FiguresForm::kJson) const;

 private:
  std::string figures_bytes(FiguresForm figures) const;
  std::string csv_bytes() const;

  const Findings& found_;
  Presentation how_;
};

}  // namespace report
