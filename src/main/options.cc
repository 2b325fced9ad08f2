#include "main/options.h"

namespace vavuveve {
namespace {

bool is_option(const std::string& argument) {
  return argument == "/?" || (argument.size() > 1 && argument[0] == '-');
}

Options::Action action_of(const std::string& option) {
  if (option == "-h" || option == "--help" || option == "/?") {
    return Options::Action::kShowHelp;
  }
  if (option == "--version") {
    return Options::Action::kShowVersion;
  }
  return Options::Action::kUnknown;
}

}  // namespace

Options parse_options(const std::vector<std::string>& arguments) {
  Options options;
  bool options_ended = false;
  for (const std::string& argument : arguments) {
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && is_option(argument)) {
      options.action = action_of(argument);
      if (options.action == Options::Action::kUnknown) {
        options.unknown = argument;
      }
      return options;
    } else if (!options.report_name) {
      options.report_name = argument;
    }
  }
  return options;
}

}  // namespace vavuveve
