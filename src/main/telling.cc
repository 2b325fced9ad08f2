#include "main/telling.h"

namespace vavuveve {
namespace {

// Where a drive letter led, when that may be what is wrong: a drive
// variable placed the name, or the run's folders were searched only up to a
// board's drive.
std::string placement_note(const platform::HostPath& host) {
  if (!host.variable.empty()) {
    return drive_variable_note(host.path, host.variable, host.value);
  }
  if (!host.farthest_tried.empty()) {
    return run_folders_note(host.path, host.farthest_tried,
                            host.unset_variable);
  }
  if (!host.unset_variable.empty()) {
    return unplaced_drive_note(host.unset_variable);
  }
  return {};
}

}  // namespace

int status(ExitStatus s) {
  return static_cast<int>(s);
}

void tell(Consoles& consoles, const std::string& line) {
  consoles.out.flush();
  consoles.errors.write(line);
  consoles.errors.flush();
}

// A warning on standard error: the run goes on.
void warn(Consoles& consoles, const std::string& line) {
  consoles.out.flush();
  platform::Console& warnings =
      consoles.warnings != nullptr ? *consoles.warnings : consoles.errors;
  warnings.write(line);
  warnings.flush();
}

void tell_reason(Consoles& consoles, std::string_view name,
                 const std::string& reason, const platform::HostPath& host) {
  if (reason.empty()) {
    return;
  }
  tell(consoles, reason_line(name, reason, placement_note(host)));
}

std::string shown(const Consoles& consoles, std::string_view name) {
  if (consoles.out.is_terminal() || consoles.out_is_errors) {
    return controls_as_question_marks(name);
  }
  return std::string(name);
}

void tell_write_failure(std::string_view name, const std::string& reason,
                        const Options& options, Consoles& consoles) {
  if (!options.quiet) {
    consoles.out.write(kAfterProgressLine);
  }
  consoles.out.write(output_write_error(shown(consoles, name)));
  tell_reason(consoles, name, reason);
}

}  // namespace vavuveve
