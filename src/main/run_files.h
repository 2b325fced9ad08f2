// The run's files: the folder of -C entered first, then Config.dat read,
// and the user list, the history and every report opened in that order,
// all before the scan; and a report written and put in place after it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bbsfiles/config_record.h"
#include "main/consoles.h"
#include "main/forms.h"
#include "main/options.h"
#include "platform/platform.h"

namespace vavuveve {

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

// The form of the report that the argument names.
const FormRow& report_form(const Options& options);

// -C DIR: enters DIR; false when it cannot, with the reason told and, for a
// report or --check, the message. A view says nothing but reason lines.
bool enter_directory(const Options& options, platform::Platform& platform,
                     Consoles& consoles);

// Reads Config.dat and opens the user list; false when either cannot be,
// with its message and reason told.
bool open_board_files(RunFiles& files, platform::Platform& platform,
                      Consoles& consoles);

// Reads Config.dat and opens the user list, the history and the reports;
// false when one of them cannot be, with its message and reason told. One
// refused stops the run with none written.
bool open_run_files(RunFiles& files, const Options& options,
                    platform::Platform& platform, Consoles& consoles);

// Writes one report and hands it on to the disk, not yet in its place; a
// failure is told when it is closed.
void write_output(Output& output, const std::string& bytes);

// Puts one report in place and closes it; false when it could not be
// written in full, with its message and reason told.
bool close_output(Output& output, const Options& options, Consoles& consoles);

}  // namespace vavuveve
