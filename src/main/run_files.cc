#include "main/run_files.h"

#include <utility>

#include "main/telling.h"

namespace vavuveve {
namespace {

constexpr const char* kConfigFileName = "Config.dat";
constexpr const char* kUserListName = "USER.LST";

std::optional<bbsfiles::ConfigRecord> load_config(platform::Platform& platform,
                                                  Consoles& consoles) {
  const platform::Opened<platform::InputFile> opened =
      platform.open_input_file(kConfigFileName);
  if (!opened.file) {
    consoles.out.write(kConfigNotFound);
    consoles.out.write(kRunFromBbsDirectory);
    tell_reason(consoles, kConfigFileName, opened.error, opened.host);
    tell(consoles, config_looked_for_in(platform.current_folder()));
    return std::nullopt;
  }
  bbsfiles::ReadConfig read = bbsfiles::read_config_record(*opened.file);
  // Used as read: the bytes that could not be read count as zeros.
  tell_reason(consoles, kConfigFileName, read.error);
  return std::move(read.record);
}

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
  how.tell_wait = !options.quiet;
  if (options.held_report_wait) {
    how.held_report_wait = *options.held_report_wait;
  }
  return platform.open_report_file(name, how);
}

// Opens the user list, or says why not.
bool open_user_list(RunFiles& files, platform::Platform& platform,
                    Consoles& consoles) {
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
  return true;
}

// Opens the history and the reports, or says why not.
bool open_outputs(RunFiles& files, const Options& options,
                  platform::Platform& platform, Consoles& consoles) {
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

}  // namespace

const FormRow& report_form(const Options& options) {
  return options.form != nullptr ? *options.form : default_report_form();
}

// -C DIR: enters DIR; false when it cannot, with the reason told and, for a
// report or --check, the message. A view says nothing but reason lines.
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
  if (options.action != Options::Action::kView) {
    consoles.out.write(directory_error(shown(consoles, name)));
  }
  tell_reason(consoles, name, entered.error, entered.host);
  return false;
}

bool open_board_files(RunFiles& files, platform::Platform& platform,
                      Consoles& consoles) {
  std::optional<bbsfiles::ConfigRecord> config =
      load_config(platform, consoles);
  if (!config) {
    return false;
  }
  files.config = std::move(*config);
  // No separator goes between: the configured directory ends in its own.
  files.user_list_path = files.config.data_directory + kUserListName;
  return open_user_list(files, platform, consoles);
}

bool open_run_files(RunFiles& files, const Options& options,
                    platform::Platform& platform, Consoles& consoles) {
  return open_board_files(files, platform, consoles) &&
         open_outputs(files, options, platform, consoles);
}

void write_output(Output& output, const std::string& bytes) {
  output.file->write(bytes);
  output.file->flush();
}

bool close_output(Output& output, const Options& options, Consoles& consoles) {
  // Closing may wait for a bulletin another program holds, and tell the
  // console so after the progress line.
  consoles.out.flush();
  const platform::Done closed = output.file->close();
  // A pipe's reader that took what it wanted (`| head`) is told nothing.
  if (!closed.ok() && !closed.reader_left) {
    tell_write_failure(output.name, closed.error, options, consoles);
  }
  return closed.ok();
}

}  // namespace vavuveve
