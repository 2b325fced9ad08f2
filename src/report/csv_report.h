// The history as a spreadsheet (the csv form): one row per run, RFC 4180
// text (CR LF, cells quoted where they must be, `.` decimals, UTF-8) that a
// spreadsheet opens as it is. Rows are made from history lines (see
// history.h), this run's too, so that every row holds what its line holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace report {

// A cell as RFC 4180 writes it: quoted, its quotes doubled, when it holds a
// comma, a quote, a CR or an LF; as it is otherwise.
std::string csv_cell(std::string_view text);

// The header row: "date and time,users" and each quantity's min, average,
// max and total by its JSON name ("logons min"), ending in CR LF.
std::string csv_header();

// The row of a run's history line, ending in CR LF: the run's local date and
// time ("2026-12-22 04:30:07", or the line's text as it is where it has not
// that shape), the user count, and each quantity's figures as the line
// writes them, an empty cell where one is null or missing. None for a line
// that is not a run's (history_entry).
std::optional<std::string> csv_row(std::string_view history_line);

}  // namespace report
