#include "main/run.h"

#include <memory>
#include <optional>
#include <sstream>

#include "bbsfiles/config_record.h"
#include "main/messages.h"
#include "main/options.h"
#include "main/progress_line.h"
#include "main/scan.h"
#include "report/report.h"
#include "stats/statistics.h"

namespace vavuveve {
namespace {

constexpr const char* kConfigFileName = "Config.dat";
constexpr const char* kUserListName = "USER.LST";

int status(ExitStatus s) {
  return static_cast<int>(s);
}

// The reason line for a file, on standard error, after what the console
// already holds.
void tell_reason(Consoles& consoles, std::string_view name,
                 const std::string& reason) {
  if (reason.empty()) {
    return;
  }
  consoles.out.flush();
  consoles.errors.write(reason_line(name, reason));
  consoles.errors.flush();
}

std::optional<bbsfiles::ConfigRecord> load_config(platform::Platform& platform,
                                                  Consoles& consoles) {
  const platform::Opened<platform::InputFile> opened =
      platform.open_input_file(kConfigFileName);
  if (!opened.file) {
    consoles.out.write(kConfigNotFound);
    consoles.out.write(kRunFromBbsDirectory);
    tell_reason(consoles, kConfigFileName, opened.error);
    return std::nullopt;
  }
  bbsfiles::ConfigRecord config = bbsfiles::read_config_record(*opened.file);
  // Used as read: the bytes that could not be read count as zeros.
  tell_reason(consoles, kConfigFileName, opened.file->error());
  return config;
}

std::string report_text(const std::string& system_name,
                        const stats::UserStatistics& statistics,
                        std::int64_t user_count) {
  std::ostringstream text;
  report::write_report_frame(text, system_name, user_count);
  report::write_statistic_lines(text, statistics, user_count);
  return text.str();
}

// The run proper: the banner, the three files, the scan and the report.
int write_report(const Options& options, platform::Platform& platform,
                 Consoles& consoles) {
  platform::Console& console = consoles.out;
  console.write(kBanner);
  if (!options.report_name) {
    console.write(kUsage);
    return status(ExitStatus::kFailure);
  }
  const std::optional<bbsfiles::ConfigRecord> config =
      load_config(platform, consoles);
  if (!config) {
    return status(ExitStatus::kFailure);
  }
  // No separator goes between: the configured directory ends in its own.
  const std::string user_list_path = config->data_directory + kUserListName;
  stats::UserStatistics statistics = stats::reset_statistics();

  platform::Opened<platform::InputFile> user_list =
      platform.open_input_file(user_list_path);
  if (!user_list.file) {
    console.write(user_list_open_error(user_list_path));
    tell_reason(consoles, user_list_path, user_list.error);
    return status(ExitStatus::kFailure);
  }

  const std::string& report_name = *options.report_name;
  console.flush();  // opening a FIFO waits for its reader
  const platform::Opened<platform::ReportFile> report =
      platform.open_report_file(report_name);
  if (!report.file) {
    console.write(output_open_error(report_name));
    tell_reason(consoles, report_name, report.error);
    return status(ExitStatus::kFailure);
  }

  const std::int64_t slot_count =
      slot_count_for_length(user_list.file->length());
  const platform::Clock& clock = platform.clock();
  const std::int64_t now = clock.now();
  ProgressLine progress(console, clock);
  const std::int64_t user_count = scan_user_list(
      *user_list.file, slot_count, now, clock, statistics, progress);
  tell_reason(consoles, user_list_path, user_list.file->error());
  user_list.file.reset();

  report.file->write(report_text(config->system_name, statistics, user_count));
  if (!report.file->close()) {
    console.write(output_write_error(report_name));
    tell_reason(consoles, report_name, report.file->error());
    return status(ExitStatus::kReportNotWritten);
  }
  if (console.is_terminal()) {
    console.write("\n");  // the progress line, ended for the shell's prompt
  }
  return status(ExitStatus::kSuccess);
}

}  // namespace

int run(const std::vector<std::string>& arguments, platform::Platform& platform,
        Consoles consoles) {
  const Options options = parse_options(arguments);
  switch (options.action) {
    case Options::Action::kShowHelp:
      consoles.out.write(kHelp);
      return status(ExitStatus::kSuccess);
    case Options::Action::kShowVersion:
      consoles.out.write(version_text());
      return status(ExitStatus::kSuccess);
    case Options::Action::kUnknown:
      consoles.out.write(kBanner);
      consoles.out.write(unknown_option_error(options.unknown));
      consoles.out.write(kUsage);
      return status(ExitStatus::kFailure);
    case Options::Action::kWriteReport:
      break;
  }
  return write_report(options, platform, consoles);
}

}  // namespace vavuveve
