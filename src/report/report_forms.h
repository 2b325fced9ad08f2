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
  // The history's, with --history, and what changed since the run before
  // (none on a first run).
  std::vector<render::Chart> history_charts = {};
  bool with_history = false;
  std::optional<SincePrevious> since_previous = std::nullopt;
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

  // The report in the form `coded` writes, or, with none, the JSON report.
  std::string bytes(const std::optional<render::Form>& coded) const;

 private:
  const Findings& found_;
  Presentation how_;
};

}  // namespace report
