#include "main/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <utility>

#include "platform/dos_path.h"

namespace vavuveve {
namespace {

using Action = Options::Action;

constexpr std::array<std::pair<std::string_view, Format>, 5> kFormats = {{
    {"bbs", Format::kBbs},
    {"ansi", Format::kAnsi},
    {"html", Format::kHtml},
    {"text", Format::kText},
    {"json", Format::kJson},
}};

bool takes_value(std::string_view name) {
  return name == "--format" || name == "--view" || name == "--colors" ||
         name == "--wait";
}

char lower_case(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A switch as DOS programs take them: "/?", or "/" and ASCII letters only.
// Such a name would be a file at the root of the drive; a report named so is
// given after "--".
bool is_dos_switch(const std::string& argument) {
  return argument == "/?" || (argument.size() > 1 && argument[0] == '/' &&
                              std::all_of(argument.begin() + 1, argument.end(),
                                          platform::is_ascii_letter));
}

bool is_option(const std::string& argument) {
  return is_dos_switch(argument) || (argument.size() > 1 && argument[0] == '-');
}

bool is_help_switch(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), lower_case);
  return name == "/?" || name == "/h" || name == "/help";
}

std::optional<Format> format_named(std::string_view name) {
  for (const auto& [format_name, format] : kFormats) {
    if (name == format_name) {
      return format;
    }
  }
  return std::nullopt;
}

// A count of seconds to wait, 0 to an hour.
std::optional<std::chrono::seconds> seconds_named(std::string_view text) {
  constexpr int kLongestWait = 3600;
  int seconds = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seconds);
  if (text.empty() || error != std::errc() || stop != end || seconds < 0 ||
      seconds > kLongestWait) {
    return std::nullopt;
  }
  return std::chrono::seconds(seconds);
}

// Walks the arguments; each option with a value takes it from "=VALUE" or
// from the next argument.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments)
      : arguments_(arguments) {}

  Options parse() {
    bool options_ended = false;
    for (; next_ < arguments_.size() && !decided(); ++next_) {
      const std::string& argument = arguments_[next_];
      if (!options_ended && argument == "--") {
        options_ended = true;
      } else if (!options_ended && is_option(argument)) {
        take_option(argument);
      } else if (!options_.report_name) {
        options_.report_name = argument;
      }
    }
    if (options_.action == Action::kView && options_.format == Format::kJson) {
      refuse("--view shows a colour-coded file, not json");
    }
    if (options_.action == Action::kBadUsage) {
      note_the_rest(options_ended);
    }
    return options_;
  }

 private:
  bool decided() const {
    return options_.action == Action::kShowHelp ||
           options_.action == Action::kShowVersion ||
           options_.action == Action::kBadUsage;
  }

  // After a faulty option, the rest is only read for where the report or
  // the viewed file would have gone, so that the error and the usage keep off
  // a standard output that a pipe reads as data.
  void note_the_rest(bool options_ended) {
    for (; next_ < arguments_.size(); ++next_) {
      const std::string& argument = arguments_[next_];
      if (!options_ended && argument == "--") {
        options_ended = true;
      } else if (!options_ended && is_option(argument)) {
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        if (!takes_value(name)) {
          continue;
        }
        std::optional<std::string> value = value_of(argument, equals);
        if (name == "--view" && value) {
          options_.view_file = std::move(value);
        }
      } else if (!options_.report_name) {
        options_.report_name = argument;
      }
    }
  }

  void refuse(std::string problem) {
    options_.action = Action::kBadUsage;
    options_.problem = std::move(problem);
  }

  void take_option(const std::string& argument) {
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    if (name == "-h" || name == "--help" || is_help_switch(name)) {
      options_.action = Action::kShowHelp;
    } else if (name == "--version") {
      options_.action = Action::kShowVersion;
    } else if (takes_value(name)) {
      if (std::optional<std::string> value = value_of(argument, equals)) {
        take_value(name, *value);
      } else {
        refuse("option " + name + " needs a value");
      }
    } else {
      refuse("unknown option " + argument);
    }
  }

  std::optional<std::string> value_of(const std::string& argument,
                                      std::size_t equals) {
    if (equals != std::string::npos) {
      return argument.substr(equals + 1);
    }
    if (next_ + 1 < arguments_.size()) {
      return arguments_[++next_];
    }
    return std::nullopt;
  }

  void take_value(const std::string& name, const std::string& value) {
    if (name == "--format") {
      options_.format = format_named(value);
      if (!options_.format) {
        refuse("unknown format " + value + " (bbs, ansi, html, text or json)");
      }
    } else if (name == "--wait") {
      options_.held_report_wait = seconds_named(value);
      if (!options_.held_report_wait) {
        refuse("bad wait " + value + " (whole seconds, 0 to 3600)");
      }
    } else if (name == "--view") {
      options_.view_file = value;
      options_.action = Action::kView;
    } else if (std::optional<render::Palette> palette =
                   render::parse_palette(value, options_.palette)) {
      options_.palette = *palette;
    } else {
      refuse("bad colours " + value + " (DIGIT:COLOUR pairs, e.g. 0:7,1:11)");
    }
  }

  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  Options options_;
};

}  // namespace

Options parse_options(const std::vector<std::string>& arguments) {
  return Parser(arguments).parse();
}

}  // namespace vavuveve
