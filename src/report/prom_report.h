// The report's figures in the text format Prometheus scrapes, as the node
// exporter's textfile collector reads it from a *.prom file: every figure a
// gauge in base units (seconds, bytes), under vavuveve_.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "report/json_report.h"

namespace report {

// `text` as a label value between double quotes: backslash, double quote
// and line feed escaped with a backslash ("\\", "\"", "\n").
std::string prom_label_value(std::string_view text);

// The figures of `report` (its generated_at aside), with `last_run` (seconds
// since 1970-01-01 00:00:00 UTC) as vavuveve_last_run_timestamp_seconds:
// the program's version and the board's name (UTF-8) as info gauges, the
// user count, each quantity's min, avg and max as one family with a stat
// label (left out when no user counts, as the JSON report has them null),
// the board at a glance's buckets by their labels, the new users and
// callers of the last days and the callers' hours and weekdays, and with the
// history what changed since the run before. Lines end with LF;
// no sample has a timestamp.
void write_prom_report(std::ostream& out, const JsonReport& report,
                       std::int64_t last_run);

}  // namespace report
