#include "main/run.h"

#include <memory>
#include <optional>
#include <sstream>

#include "bbsfiles/config_record.h"
#include "main/messages.h"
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

std::optional<bbsfiles::ConfigRecord> load_config(
    platform::Platform& platform) {
  const std::unique_ptr<platform::InputFile> file =
      platform.open_input_file(kConfigFileName);
  if (!file) {
    return std::nullopt;
  }
  return bbsfiles::read_config_record(*file);
}

std::string report_text(const std::string& system_name,
                        const stats::UserStatistics& statistics,
                        std::int64_t user_count) {
  std::ostringstream text;
  report::write_report_frame(text, system_name, user_count);
  report::write_statistic_lines(text, statistics, user_count);
  return text.str();
}

}  // namespace

int run(const std::vector<std::string>& arguments, platform::Platform& platform,
        platform::Console& console) {
  console.write(kBanner);
  if (arguments.empty()) {
    console.write(kUsage);
    return status(ExitStatus::kFailure);
  }

  const std::optional<bbsfiles::ConfigRecord> config = load_config(platform);
  if (!config) {
    console.write(kConfigNotFound);
    console.write(kRunFromBbsDirectory);
    return status(ExitStatus::kFailure);
  }
  // No separator goes between: the configured directory ends in its own.
  const std::string user_list_path = config->data_directory + kUserListName;
  stats::UserStatistics statistics{};

  std::unique_ptr<platform::InputFile> user_list =
      platform.open_input_file(user_list_path);
  if (!user_list) {
    console.write(user_list_open_error(user_list_path));
    return status(ExitStatus::kFailure);
  }

  const std::string& report_name = arguments[0];
  const std::unique_ptr<platform::ReportFile> report =
      platform.open_report_file(report_name);
  if (!report) {
    console.write(output_open_error(report_name));
    return status(ExitStatus::kFailure);
  }

  const std::int64_t slot_count = slot_count_for_length(user_list->length());
  const std::int64_t now = platform.clock().now();
  ProgressLine progress(console, platform.monotonic_milliseconds());
  const std::int64_t user_count =
      scan_user_list(*user_list, slot_count, now, platform.local_midnight(),
                     statistics, progress);
  user_list.reset();

  report->write(report_text(config->system_name, statistics, user_count));
  if (!report->close()) {
    console.write(output_write_error(report_name));
    return status(ExitStatus::kReportNotWritten);
  }
  return status(ExitStatus::kSuccess);
}

}  // namespace vavuveve
