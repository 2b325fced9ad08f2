#include "main/run.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "bbsfiles/config_record.h"
#include "main/forms.h"
#include "main/messages.h"
#include "main/options.h"
#include "main/progress_line.h"
#include "main/quoting.h"
#include "main/scan.h"
#include "render/render.h"
#include "render/sauce.h"
#include "report/glance_report.h"
#include "report/history.h"
#include "report/json_report.h"
#include "report/report.h"
#include "stats/statistics.h"

namespace vavuveve {
namespace {

constexpr const char* kConfigFileName = "Config.dat";
constexpr const char* kUserListName = "USER.LST";

int status(ExitStatus s) {
  return static_cast<int>(s);
}

// A line on standard error, after what the console already holds.
void tell(Consoles& consoles, const std::string& line) {
  consoles.out.flush();
  consoles.errors.write(line);
  consoles.errors.flush();
}

// Where a drive letter led, when that may be what is wrong: a drive
// variable placed the name, or the run's folders were searched only up to a
// board's drive.
std::string placement_note(const platform::HostPath& host) {
  if (!host.variable.empty()) {
    return drive_variable_note(host.path, host.variable, host.value);
  }
  if (!host.farthest_tried.empty()) {
    return run_folders_note(host.path, host.farthest_tried);
  }
  return {};
}

// The reason line for a file, with the note on where it was looked for.
void tell_reason(Consoles& consoles, std::string_view name,
                 const std::string& reason,
                 const platform::HostPath& host = {}) {
  if (reason.empty()) {
    return;
  }
  tell(consoles, reason_line(name, reason, placement_note(host)));
}

// Day counts follow another zone than TZ names: the sysop is told.
void warn_of_unreadable_time_zone(const platform::Platform& platform,
                                  Consoles& consoles) {
  if (const std::optional<std::string> tz = platform.unreadable_time_zone()) {
    tell(consoles, unreadable_time_zone_line(*tz));
  }
}

// A name as a message shows it: byte for byte in a file or a pipe, which
// logs and callers read as they are; with its control characters as '?'
// where a terminal would take them for commands, or on standard error.
std::string shown(const Consoles& consoles, std::string_view name) {
  if (consoles.out.is_terminal() || consoles.out_is_errors) {
    return controls_as_question_marks(name);
  }
  return std::string(name);
}

std::optional<bbsfiles::ConfigRecord> load_config(platform::Platform& platform,
                                                  Consoles& consoles) {
  const platform::Opened<platform::InputFile> opened =
      platform.open_input_file(kConfigFileName);
  if (!opened.file) {
    consoles.out.write(kConfigNotFound);
    consoles.out.write(kRunFromBbsDirectory);
    tell_reason(consoles, kConfigFileName, opened.error, opened.host);
    return std::nullopt;
  }
  bbsfiles::ConfigRecord config = bbsfiles::read_config_record(*opened.file);
  // Used as read: the bytes that could not be read count as zeros.
  tell_reason(consoles, kConfigFileName, opened.file->error());
  return config;
}

// What the run found, for the report in whichever form.
struct Findings {
  const std::string& system_name;
  const stats::UserStatistics& statistics;
  const stats::Glance& glance;
  std::int64_t user_count;
  std::string generated_at;  // see report::iso_local_time
  // The history's, with --history.
  std::vector<render::Chart> history_charts;
};

// The run's instant as the reports write it: local time and its offset.
std::string generated_at(std::int64_t now, const dates::LocalTime& local_time) {
  return report::iso_local_time(now, local_time.utc_offset_at(now).value_or(0));
}

// The board's report; with `charts`, the board at a glance under it.
std::string coded_report(const Findings& found, bool charts) {
  std::ostringstream text;
  report::write_report_frame(text, found.system_name, found.user_count);
  report::write_statistic_lines(text, found.statistics, found.user_count);
  if (charts) {
    report::write_chart_lines(text, report::glance_charts(found.glance));
  }
  return text.str();
}

// The forms off the board that --charts ends with block bars.
bool takes_block_bars(render::Form form) {
  return form == render::Form::kAnsi || form == render::Form::kAns ||
         form == render::Form::kText;
}

const FormRow& report_form(const Options& options) {
  return options.form != nullptr ? *options.form : default_report_form();
}

// NO_COLOR, set and not empty, asks for no colours unless the command line
// names them (no-color.org).
const FormRow& view_form(const Options& options,
                         const platform::Platform& platform) {
  if (options.form != nullptr) {
    return *options.form;
  }
  return default_view_form(!platform.environment("NO_COLOR"));
}

// "Generated 2026-12-22 04:30 +01:00" from an ISO local time
// ("2026-12-22T04:30:07+01:00", or with Z), for the page's line.
std::string generated_line(const std::string& iso_time) {
  const std::string zone = iso_time.substr(19);
  return "Generated " + iso_time.substr(0, 10) + " " + iso_time.substr(11, 5) +
         " " + (zone == "Z" ? std::string("UTC") : zone);
}

// "20261222": the local date of an ISO local time, for the SAUCE record.
std::string sauce_date(const std::string& iso_time) {
  return iso_time.substr(0, 4) + iso_time.substr(5, 2) + iso_time.substr(8, 2);
}

report::JsonReport json_report(const Findings& found) {
  return {found.system_name, found.generated_at, found.user_count,
          found.statistics, found.glance};
}

std::string report_bytes(const FormRow& form, const Options& options,
                         const Findings& found) {
  const std::string& generated_at = found.generated_at;
  if (!form.coded) {
    std::ostringstream json;
    report::write_json_report(json, json_report(found));
    return json.str();
  }
  const std::string coded =
      coded_report(found, options.charts && takes_block_bars(*form.coded));
  const std::string name = render::plain_title(found.system_name);
  const std::string page_title = name + ": user statistics";
  const std::string generated = generated_line(generated_at);
  const std::string date = sauce_date(generated_at);
  render::FormSettings settings;
  settings.page = {page_title, generated};
  settings.sauce = {options.sauce, name, date};
  if (*form.coded == render::Form::kHtml) {
    settings.charts = report::glance_charts(found.glance);
    settings.charts.insert(settings.charts.end(), found.history_charts.begin(),
                           found.history_charts.end());
  }
  std::ostringstream text;
  render::write_form(text, *form.coded, coded, options.palette, settings);
  return text.str();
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
         (options.view_file || writes_to_standard_output(options));
}

// A console that drops its text: the progress line's with -q.
class SilentConsole : public platform::Console {
 public:
  void write(std::string_view) override {}
  void flush() override {}
  bool is_terminal() const override { return false; }
  std::string error() const override { return {}; }
};

// Ends the progress line on a terminal, so that what follows starts a line
// of its own.
void end_progress_line(const Options& options, Consoles& consoles) {
  if (!options.quiet && consoles.out.is_terminal()) {
    consoles.out.write("\n");
    consoles.out.flush();
  }
}

// A report the run writes: the argument's, or one of --output's.
struct Output {
  const FormRow* form;
  std::string name;
  std::unique_ptr<platform::ReportFile> file;
};

// The run's files, opened in their order: Config.dat, the user list, the
// history, the reports.
struct RunFiles {
  bbsfiles::ConfigRecord config;
  std::string user_list_path;
  std::unique_ptr<platform::InputFile> user_list;
  std::unique_ptr<platform::HistoryFile> history;
  std::vector<Output> outputs;
};

// The reports the command line asks for: the argument's first.
std::vector<Output> outputs_asked(const Options& options) {
  std::vector<Output> outputs;
  outputs.push_back({&report_form(options), *options.report_name, nullptr});
  for (const Options::Output& output : options.outputs) {
    outputs.push_back({output.form, output.name, nullptr});
  }
  return outputs;
}

// A name that ends in a separator names a folder, whatever is there.
bool names_a_folder(std::string_view name) {
  return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

platform::Opened<platform::ReportFile> open_report(
    const Output& output, const Options& options,
    platform::Platform& platform) {
  const std::string& name = output.name;
  if (name == "-") {
    return platform.open_standard_output(output.form->on_console, name);
  }
  if (names_a_folder(name)) {
    return {nullptr, std::string(kNamesAFolder)};
  }
  platform::ReportOpening how;
  if (options.held_report_wait) {
    how.held_report_wait = *options.held_report_wait;
  }
  return platform.open_report_file(name, how);
}

// Why a file the run writes could not be opened: its reason, or that the
// run already writes it under another name.
template <typename File>
void tell_refusal(Consoles& consoles, const std::string& name,
                  const platform::Opened<File>& opened) {
  if (!opened.same_file_as.empty()) {
    tell(consoles, reason_line(name, same_file_reason(opened.same_file_as)));
    return;
  }
  tell_reason(consoles, name, opened.error, opened.host);
}

// Opens the user list and the report, or says why not.
bool open_list_and_report(RunFiles& files, const Options& options,
                          platform::Platform& platform, Consoles& consoles) {
  platform::Opened<platform::InputFile> user_list =
      platform.open_board_input(files.user_list_path);
  if (!user_list.file) {
    consoles.out.write(
        user_list_open_error(shown(consoles, files.user_list_path)));
    tell_reason(consoles, files.user_list_path, user_list.error,
                user_list.host);
    return false;
  }
  files.user_list = std::move(user_list.file);
  // The history first, so that no report can be the same file.
  if (options.history) {
    platform::Opened<platform::HistoryFile> history =
        platform.open_history_file(*options.history);
    if (!history.file) {
      consoles.out.write(output_open_error(shown(consoles, *options.history)));
      tell_refusal(consoles, *options.history, history);
      return false;
    }
    files.history = std::move(history.file);
  }
  // Every report is opened and checked before the scan: one refused stops
  // the run with none written.
  files.outputs = outputs_asked(options);
  for (Output& output : files.outputs) {
    consoles.out.flush();  // opening a FIFO waits for its reader
    platform::Opened<platform::ReportFile> report =
        open_report(output, options, platform);
    if (!report.file) {
      consoles.out.write(output_open_error(shown(consoles, output.name)));
      tell_refusal(consoles, output.name, report);
      return false;
    }
    output.file = std::move(report.file);
  }
  return true;
}

// A file the run writes that could not be written in full: its message,
// after the progress line, and its reason.
void tell_write_failure(std::string_view name, const std::string& reason,
                        const Options& options, Consoles& consoles) {
  if (!options.quiet) {
    consoles.out.write(kAfterProgressLine);
  }
  consoles.out.write(output_write_error(shown(consoles, name)));
  tell_reason(consoles, name, reason);
}

// Writes and closes one report; false when it could not be written in full,
// with its message and reason told.
bool write_output(Output& output, const std::string& bytes,
                  const Options& options, Consoles& consoles) {
  output.file->write(bytes);
  if (output.file->close()) {
    return true;
  }
  // A pipe's reader that took what it wanted (`| head`) is told nothing.
  if (!output.file->reader_left()) {
    tell_write_failure(output.name, output.file->error(), options, consoles);
  }
  return false;
}

// What the history held before this run.
struct PastRuns {
  std::deque<report::HistoryEntry> entries;  // oldest first
  bool ends_with_line_end = true;
  bool read_whole = true;
};

// The history's pieces are read in.
constexpr std::size_t kHistoryPieceSize = std::size_t{64} * 1024;

// Whether the history ends with a line end (or is empty), by its last byte;
// a last byte that cannot be read counts as the end of a line cut short.
bool ends_with_line_end(platform::HistoryFile& file) {
  if (file.size() == 0) {
    return true;
  }
  unsigned char last = 0;
  return file.read_at(file.size() - 1, &last, 1) == 1 && last == '\n';
}

// Reads the history whole, telling of its damaged lines in one warning and
// of a failed read by its reason.
PastRuns read_past_runs(platform::HistoryFile& file, const std::string& name,
                        Consoles& consoles) {
  report::HistoryReader reader;
  std::vector<unsigned char> piece(kHistoryPieceSize);
  std::int64_t offset = 0;
  while (const std::size_t got =
             file.read_at(offset, piece.data(), piece.size())) {
    reader.write(
        std::string_view(reinterpret_cast<const char*>(piece.data()), got));
    offset += static_cast<std::int64_t>(got);
  }
  reader.finish();
  const bool read_whole = file.error().empty();
  tell_reason(consoles, name, file.error());
  PastRuns past{reader.entries(), ends_with_line_end(file), read_whole};
  if (reader.damaged_lines() > 0) {
    tell_reason(consoles, name,
                damaged_history_lines(reader.damaged_lines(),
                                      reader.first_damaged_line()));
  }
  return past;
}

// Adds this run's line to the history, on a line of its own; false when it
// could not, with the message and the reason told.
bool add_history_line(platform::HistoryFile& file, const PastRuns& past,
                      const report::JsonReport& run, const std::string& name,
                      const Options& options, Consoles& consoles) {
  std::ostringstream line;
  if (!past.ends_with_line_end) {
    line << '\n';  // after a line a crash cut short
  }
  report::write_history_line(line, run);
  if (file.append(line.str())) {
    return true;
  }
  tell_write_failure(name, file.error(), options, consoles);
  return false;
}

// Scans the list, then writes and closes the report.
int scan_and_write(RunFiles& files, const Options& options, TimeSources time,
                   Consoles& consoles) {
  stats::UserStatistics statistics{};
  stats::Glance glance;
  const std::int64_t slot_count =
      slot_count_for_length(files.user_list->length());
  const std::int64_t now = time.clock.now();
  SilentConsole silent;
  platform::Console& progress_console =
      options.quiet ? static_cast<platform::Console&>(silent) : consoles.out;
  ProgressLine progress(progress_console, time.clock);
  const std::int64_t user_count =
      scan_user_list(*files.user_list, slot_count, now, time.local_time,
                     statistics, glance, progress);
  tell_reason(consoles, files.user_list_path, files.user_list->error());
  files.user_list.reset();

  // On standard output a report shares the terminal with the console.
  const bool shares_terminal = takes_standard_output(options);
  if (shares_terminal) {
    end_progress_line(options, consoles);
  }
  // One scan, one instant: every report shows the same figures. A report
  // that fails does not keep the others from being written.
  Findings found{
      files.config.system_name,           statistics, glance, user_count,
      generated_at(now, time.local_time), {}};
  bool all_written = true;
  std::optional<PastRuns> past;
  if (files.history) {
    past = read_past_runs(*files.history, *options.history, consoles);
    all_written &= past->read_whole;
    past->entries.push_back({found.generated_at, user_count,
                             statistics[stats::Quantity::kLogons].sum});
    found.history_charts = report::history_charts(past->entries);
  }
  for (Output& output : files.outputs) {
    all_written &= write_output(
        output, report_bytes(*output.form, options, found), options, consoles);
  }
  // The history has the run's line once its reports are written, or not.
  if (files.history) {
    all_written &= add_history_line(*files.history, *past, json_report(found),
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

// -C DIR: enters DIR; false when it cannot, with the reason told and, for a
// report, the message. A view says nothing but reason lines.
bool enter_directory(const Options& options, platform::Platform& platform,
                     Consoles& consoles) {
  if (!options.directory) {
    return true;
  }
  const std::string& name = *options.directory;
  const platform::Entered entered = platform.change_directory(name);
  if (entered.error.empty()) {
    return true;
  }
  if (options.action == Options::Action::kWriteReport) {
    consoles.out.write(directory_error(shown(consoles, name)));
  }
  tell_reason(consoles, name, entered.error, entered.host);
  return false;
}

// The run proper: the banner, the folder of -C, the three files, the scan
// and the report.
int write_report(const Options& options, platform::Platform& platform,
                 TimeSources time, Consoles& consoles) {
  show_banner(options, consoles);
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
  if (std::optional<bbsfiles::ConfigRecord> config =
          load_config(platform, consoles)) {
    files.config = std::move(*config);
  } else {
    return status(ExitStatus::kFailure);
  }
  // No separator goes between: the configured directory ends in its own.
  files.user_list_path = files.config.data_directory + kUserListName;
  if (!open_list_and_report(files, options, platform, consoles)) {
    return status(ExitStatus::kFailure);
  }
  return scan_and_write(files, options, time, consoles);
}

// --view reads its file in pieces of this size, so that the memory it takes
// is the same whatever the file's length.
constexpr std::size_t kViewPieceSize = std::size_t{64} * 1024;

// Puts `file` out on `out` as `writer` writes it into `shown`, a piece at a
// time. Stops at the end of the file, at a failed read, or once `out` has
// failed: no one reads what would follow. False when a read failed.
bool show_piece_by_piece(platform::InputFile& file, render::FormWriter& writer,
                         std::string& shown, platform::ReportFile& out) {
  std::vector<unsigned char> piece(kViewPieceSize);
  while (out.error().empty()) {
    const std::size_t got = file.read(piece.data(), piece.size());
    if (got == 0) {
      return file.error().empty();
    }
    writer.write(
        std::string_view(reinterpret_cast<const char*>(piece.data()), got));
    out.write(shown);
    shown.clear();
  }
  return true;
}

// The title of the SAUCE record `file` ends with, if it has one and the file
// can be read at its end; where reading stands stays as it was.
std::optional<std::string> sauce_title(platform::InputFile& file) {
  const std::int64_t start = file.position();
  const std::int64_t length = file.length();
  if (start < 0 || length <= start) {
    return std::nullopt;
  }
  const std::int64_t tail = std::min<std::int64_t>(
      length - start, static_cast<std::int64_t>(render::kSauceMostTailBytes));
  std::string end(static_cast<std::size_t>(tail), '\0');
  std::size_t got = 0;
  while (got < end.size()) {
    const std::size_t more = file.read_at(
        length - tail + static_cast<std::int64_t>(got),
        reinterpret_cast<unsigned char*>(end.data()) + got, end.size() - got);
    if (more == 0) {
      break;
    }
    got += more;
  }
  end.resize(got);
  std::optional<render::FoundSauce> found = render::find_sauce(end);
  if (!found || found->title.empty()) {
    return std::nullopt;
  }
  return std::move(found->title);
}

// --view: a colour-coded file shown on standard output. A read that fails
// leaves what was shown before it, cut short.
int view_file(const Options& options, platform::Platform& platform,
              Consoles& consoles) {
  if (!enter_directory(options, platform, consoles)) {
    return status(ExitStatus::kFailure);
  }
  const std::string& name = *options.view_file;
  const bool from_standard_input = name == "-";
  const std::string_view reason_name =
      from_standard_input ? kStandardInputName : std::string_view(name);
  const platform::Opened<platform::InputFile> opened =
      from_standard_input ? platform.open_standard_input()
                          : platform.open_input_file(name);
  if (!opened.file) {
    tell_reason(consoles, reason_name, opened.error, opened.host);
    return status(ExitStatus::kFailure);
  }
  const FormRow& form = view_form(options, platform);
  // The page's head goes out before the text's end is read: a SAUCE title
  // is looked for at the end first, where the file can be read there.
  // Standard input is read from where it stands, and never sought.
  const std::string title = *form.coded == render::Form::kHtml
                                ? sauce_title(*opened.file).value_or(name)
                                : name;
  const platform::Opened<platform::ReportFile> out =
      platform.open_standard_output(form.on_console, "-");
  if (!out.file) {
    tell_reason(consoles, kStandardOutputName, out.error);
    return status(ExitStatus::kFailure);
  }
  std::string shown;
  // The parser refuses a form of the figures with --view.
  const std::unique_ptr<render::FormWriter> writer =
      render::form_writer(*form.coded, options.palette, title, shown);
  const bool read_whole =
      show_piece_by_piece(*opened.file, *writer, shown, *out.file);
  if (read_whole) {
    writer->finish();
    out.file->write(shown);
  }
  const bool written = out.file->close();
  if (!read_whole) {
    tell_reason(consoles, reason_name, opened.file->error());
    return status(ExitStatus::kFailure);
  }
  if (!written) {
    // A pipe's reader that took what it wanted (`| head`) is told nothing.
    if (!out.file->reader_left()) {
      tell_reason(consoles, kStandardOutputName, out.file->error());
    }
    return status(ExitStatus::kReportNotWritten);
  }
  return status(ExitStatus::kSuccess);
}

// Help or the version: what standard output is asked for, so a text that
// cannot be written there fails the run.
int show(std::string_view text, Consoles& consoles) {
  consoles.out.write(text);
  consoles.out.flush();
  const std::string failure = consoles.out.error();
  if (failure.empty()) {
    return status(ExitStatus::kSuccess);
  }
  consoles.errors.write(reason_line(kStandardOutputName, failure));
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
    case Options::Action::kWriteReport:
      break;
  }
  return write_report(options, platform, time, consoles);
}

}  // namespace

int run(const std::vector<std::string>& arguments, platform::Platform& platform,
        TimeSources time, Consoles consoles) {
  // Where the run's console text goes, for the message should memory run out.
  platform::Console* console = &consoles.out;
  try {
    const Options options = parse_options(arguments);
    if (takes_standard_output(options)) {
      // Standard output carries the report or the viewed file: every other
      // byte goes aside, so that a pipe reads nothing but the data.
      console = &consoles.errors;
      Consoles aside{consoles.errors, consoles.errors, true};
      return act(options, platform, time, aside);
    }
    return act(options, platform, time, consoles);
  } catch (const std::bad_alloc&) {
    // Everything the run held is freed by now.
    return tell_out_of_memory({*console, consoles.errors});
  }
}

int tell_out_of_memory(Consoles consoles) {
  consoles.out.write(kOutOfMemory);
  consoles.out.flush();
  consoles.errors.write(kOutOfMemoryReason);
  consoles.errors.flush();
  return status(ExitStatus::kOutOfMemory);
}

}  // namespace vavuveve
