#include "main/run.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "main/check.h"
#include "main/journal_lines.h"
#include "main/messages.h"
#include "main/options.h"
#include "main/past_runs.h"
#include "main/progress_line.h"
#include "main/run_files.h"
#include "main/scan.h"
#include "main/telling.h"
#include "main/view.h"
#include "report/history.h"
#include "report/report_forms.h"
#include "stats/glance.h"
#include "stats/statistics.h"

namespace vavuveve {
namespace {

// Day counts follow another zone than TZ names: the sysop is told.
void warn_of_unreadable_time_zone(const platform::Platform& platform,
                                  Consoles& consoles) {
  if (const std::optional<std::string> tz = platform.unreadable_time_zone()) {
    warn(consoles, unreadable_time_zone_line(*tz));
  }
}

// Whether a report goes to standard output: the argument's or an --output's
// named "-".
bool writes_to_standard_output(const Options& options) {
  return (options.report_name && *options.report_name == "-") ||
         std::any_of(options.outputs.begin(), options.outputs.end(),
                     [](const Options::Output& o) { return o.name == "-"; });
}

// True when standard output carries a report or a view: the console's text
// then goes to standard error. After a faulty option the parser still noted
// where the report or the view would have gone.
bool takes_standard_output(const Options& options) {
  return options.action != Options::Action::kShowHelp &&
         options.action != Options::Action::kShowVersion &&
         (options.view_file || options.check ||
          writes_to_standard_output(options));
}

// Ends the progress line on a terminal, so that what follows starts a line
// of its own.
void end_progress_line(const Options& options, Consoles& consoles) {
  if (!options.quiet && consoles.out.is_terminal()) {
    consoles.out.write("\n");
    consoles.out.flush();
  }
}

// What the scan found.
struct Scanned {
  stats::UserStatistics statistics{};
  stats::Glance glance;
  std::int64_t user_count = 0;
  std::int64_t now = 0;  // the run's one instant
};

// The progress line of a pass over the user list: on the console, or
// nowhere with -q.
ProgressLine progress_line(const Options& options, const platform::Clock& clock,
                           Consoles& consoles) {
  return options.quiet ? ProgressLine(clock)
                       : ProgressLine(consoles.out, clock);
}

// After a pass over the user list: why it could not be read to its end
// (`read_error`), if it could not; it is closed.
void close_user_list(RunFiles& files, const std::string& read_error,
                     Consoles& consoles) {
  tell_reason(consoles, files.user_list_path, read_error);
  files.user_list.reset();
}

// Scans the user list, showing the progress line unless -q, and closes it.
Scanned scan(RunFiles& files, const Options& options, TimeSources time,
             Consoles& consoles) {
  Scanned scanned;
  const std::int64_t slot_count =
      slot_count_for_length(files.user_list->length());
  scanned.now = time.clock.now();
  scanned.glance = stats::Glance(
      stats::local_clock_at(
          scanned.now, time.local_time.utc_offset_at(scanned.now).value_or(0))
          .year);
  ProgressLine progress = progress_line(options, time.clock, consoles);
  const ScanCount count =
      scan_user_list(*files.user_list, slot_count, scanned.now, time.local_time,
                     scanned.statistics, scanned.glance, progress);
  scanned.user_count = count.users;
  close_user_list(files, count.read_error, consoles);
  return scanned;
}

// Whether a report takes every run of the history (the csv form), not
// only the last runs the page draws.
bool takes_whole_history(const RunFiles& files) {
  return std::any_of(
      files.outputs.begin(), files.outputs.end(), [](const Output& output) {
        const auto* figures =
            std::get_if<report::Figures>(&output.form->writer);
        return figures != nullptr && *figures == report::Figures::kCsv;
      });
}

// What the scan found, as the report tells it.
report::Findings findings_of(const RunFiles& files, const Scanned& scanned,
                             TimeSources time) {
  return {files.config.system_name,
          scanned.statistics,
          scanned.glance,
          scanned.user_count,
          report::generated_at(scanned.now, time.local_time),
          scanned.now};
}

// With --history: the runs it holds, as many as the reports take, and this
// run after them, taken into `found`.
PastRuns take_in_history(RunFiles& files, const Scanned& scanned,
                         const Options& options, report::Findings& found,
                         Consoles& consoles) {
  const std::int64_t first_day = report::first_day_shown(found.generated_at);
  PastRuns past = takes_whole_history(files)
                      ? read_whole_history(*files.history, *options.history,
                                           first_day, consoles)
                      : read_past_runs(*files.history, *options.history,
                                       first_day, consoles);
  past.entries.push_back({found.generated_at, scanned.user_count,
                          scanned.statistics[stats::Quantity::kLogons].sum});
  found.history_charts = report::history_charts(past.entries);
  found.with_history = true;
  found.since_previous = report::since_previous_run(past.entries);
  found.history_csv_rows = std::move(past.csv_rows);
  return past;
}

// Every report on the disk before any takes its place, and each folder
// synced once after; false when one could not be written, which does not
// keep the others from being written.
bool write_outputs(RunFiles& files, const report::ReportForms& reports,
                   const Options& options, platform::Platform& platform,
                   Consoles& consoles) {
  for (Output& output : files.outputs) {
    write_output(output, reports.bytes(output.form->writer));
  }
  bool all_written = true;
  std::vector<std::string> folders;
  for (Output& output : files.outputs) {
    all_written &= close_output(output, options, consoles);
    folders.push_back(output.file->placed_in());
  }
  platform.sync_folders(folders);
  return all_written;
}

// Puts the report together from the scan (and the history, with
// --history), writes every report, then adds the run's line to the history.
int write_reports(RunFiles& files, const Scanned& scanned,
                  const Options& options, platform::Platform& platform,
                  TimeSources time, Consoles& consoles) {
  // On standard output a report shares the terminal with the console.
  const bool shares_terminal = takes_standard_output(options);
  if (shares_terminal) {
    end_progress_line(options, consoles);
  }
  report::Findings found = findings_of(files, scanned, time);
  std::optional<PastRuns> past;
  if (files.history) {
    past = take_in_history(files, scanned, options, found, consoles);
  }
  const report::ReportForms reports(
      found, {options.chart_forms, options.sauce, options.palette});
  const bool history_read = !past || past->read_whole;
  bool all_written =
      write_outputs(files, reports, options, platform, consoles) &&
      history_read;
  // The history has the run's line once its reports are written, or not.
  if (files.history) {
    all_written &=
        add_history_line(*files.history, *past, report::json_report(found),
                         *options.history, options, consoles);
  }
  if (!all_written) {
    return status(ExitStatus::kReportNotWritten);
  }
  if (!shares_terminal) {
    end_progress_line(options, consoles);  // for the prompt
  }
  return status(ExitStatus::kSuccess);
}

// The first console text of a report run, unless -q.
void show_banner(const Options& options, Consoles& consoles) {
  if (!options.quiet) {
    consoles.out.write(kBanner);
  }
}

// The run proper: the banner, the folder of -C, the files, the scan and the
// reports.
int write_report(const Options& options, platform::Platform& platform,
                 TimeSources time, Consoles& consoles) {
  show_banner(options, consoles);
  if (!options.ignored.empty()) {
    warn(consoles, ignored_arguments_line(options.ignored));
  }
  if (!enter_directory(options, platform, consoles)) {
    return status(ExitStatus::kFailure);
  }
  if (!options.report_name) {
    consoles.out.write(kUsage);
    tell(consoles, std::string(kNoReportNamed));
    return status(ExitStatus::kFailure);
  }
  warn_of_unreadable_time_zone(platform, consoles);
  RunFiles files;
  if (!open_run_files(files, options, platform, consoles)) {
    return status(ExitStatus::kFailure);
  }
  const Scanned scanned = scan(files, options, time, consoles);
  return write_reports(files, scanned, options, platform, time, consoles);
}

// --check: the folder of -C, Config.dat and the user list as for a report,
// a pass of its own over the list, and its findings on standard output.
int check_board(const Options& options, platform::Platform& platform,
                TimeSources time, Consoles& consoles) {
  show_banner(options, consoles);
  if (!enter_directory(options, platform, consoles)) {
    return status(ExitStatus::kFailure);
  }
  warn_of_unreadable_time_zone(platform, consoles);
  RunFiles files;
  if (!open_board_files(files, platform, consoles)) {
    return status(ExitStatus::kFailure);
  }
  const std::int64_t slot_count =
      slot_count_for_length(files.user_list->length());
  const std::int64_t now = time.clock.now();
  Checked checked;
  {
    ProgressLine progress = progress_line(options, time.clock, consoles);
    checked = check_user_list(*files.user_list, slot_count, now,
                              time.local_time, progress);
  }
  close_user_list(files, checked.read_error, consoles);
  end_progress_line(options, consoles);
  // The parser lets --check take text or json alone.
  const bool as_json = options.form != nullptr && options.form->name == "json";
  return show_check(checked.found, as_json, platform, consoles);
}

// Help or the version: what standard output is asked for, so a text that
// cannot be written there fails the run.
int show(std::string_view text, Consoles& consoles) {
  consoles.out.write(text);
  const platform::Done shown = consoles.out.flush();
  if (shown.ok()) {
    return status(ExitStatus::kSuccess);
  }
  consoles.errors.write(reason_line(kStandardOutputName, shown.error));
  consoles.errors.flush();
  return status(ExitStatus::kFailure);
}

int act(const Options& options, platform::Platform& platform, TimeSources time,
        Consoles& consoles) {
  switch (options.action) {
    case Options::Action::kShowHelp:
      return show(help_text(option_help()), consoles);
    case Options::Action::kShowVersion:
      return show(version_text(), consoles);
    case Options::Action::kBadUsage:
      show_banner(options, consoles);
      consoles.out.write(usage_error(options.problem));
      consoles.out.write(kUsage);
      tell(consoles, usage_problem_line(options.problem));
      return status(ExitStatus::kFailure);
    case Options::Action::kView:
      return view_file(options, platform, consoles);
    case Options::Action::kCheck:
      return check_board(options, platform, time, consoles);
    case Options::Action::kWriteReport:
      break;
  }
  return write_report(options, platform, time, consoles);
}

// The run with its consoles; `aside` takes the console's text when standard
// output carries a report or a view.
int run_with(const std::vector<std::string>& arguments,
             platform::Platform& platform, TimeSources time, Consoles consoles,
             platform::Console& aside) {
  // Where the run's console text goes, for the message should memory run out.
  platform::Console* console = &consoles.out;
  try {
    const Options options = parse_options(arguments);
    if (takes_standard_output(options)) {
      // Standard output carries the report or the viewed file: every other
      // byte goes aside, so that a pipe reads nothing but the data.
      console = &aside;
      Consoles sent_aside{aside, consoles.errors, true, consoles.warnings};
      return act(options, platform, time, sent_aside);
    }
    return act(options, platform, time, consoles);
  } catch (const std::bad_alloc&) {
    // Everything the run held is freed by now.
    return tell_out_of_memory({*console, consoles.errors});
  }
}

}  // namespace

int run(const std::vector<std::string>& arguments, platform::Platform& platform,
        TimeSources time, Consoles consoles) {
  if (!platform.standard_error_is_journal()) {
    return run_with(arguments, platform, time, consoles, consoles.errors);
  }
  // Each line on standard error starts with its priority.
  JournalLines journal(consoles.errors);
  JournalConsole failures(journal, Priority::kFailure);
  JournalConsole warnings(journal, Priority::kWarning);
  JournalConsole text(journal, Priority::kText);
  return run_with(arguments, platform, time,
                  {consoles.out, failures, false, &warnings}, text);
}

int tell_out_of_memory(Consoles consoles) {
  consoles.out.write(kOutOfMemory);
  consoles.out.flush();
  consoles.errors.write(kOutOfMemoryReason);
  consoles.errors.flush();
  return status(ExitStatus::kOutOfMemory);
}

}  // namespace vavuveve
