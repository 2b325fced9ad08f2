// The forms of a report's figures themselves, beside the colour-coded texts
// of render::Form.
#pragma once

namespace report {

enum class Figures {
  kJson,  // report/json_report.h
  kProm,  // report/prom_report.h
  kCsv,   // the history as a spreadsheet, report/csv_report.h
};

}  // namespace report
