// The command line: options wherever they stand until "--", and the report's
// name, the first argument that is not an option.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vavuveve {

struct Options {
  enum class Action {
    kWriteReport,  // the run: write the report
    kShowHelp,     // -h, --help, /?
    kShowVersion,  // --version
    kUnknown,      // an option the program does not know: `unknown` names it
  };
  Action action = Action::kWriteReport;
  std::optional<std::string> report_name;
  std::string unknown;
};

// The first of --help, --version and an unknown option decides the action;
// arguments after the report's name are ignored unless they are options. A
// lone "-" is a name, not an option.
Options parse_options(const std::vector<std::string>& arguments);

}  // namespace vavuveve
