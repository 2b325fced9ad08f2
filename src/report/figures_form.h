// The forms of the figures themselves, beside those of the colour-coded
// report (render::Form): ReportForms::bytes writes each.
#pragma once

namespace report {

enum class FiguresForm {
  kJson,  // the JSON report (json_report.h)
  kCsv,   // the history as a spreadsheet (csv_report.h)
};

}  // namespace report
