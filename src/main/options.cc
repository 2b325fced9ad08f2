#include "main/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <utility>
#include <variant>

#include "main/messages.h"
#include "platform/dos_path.h"

namespace vavuveve {
namespace {

using Action = Options::Action;

// What is wrong with an option's value, if anything.
using Problem = std::optional<std::string>;

// What an option sets. `value` is the option's value, empty for one that
// takes none.
using Take = Problem (*)(Options& options, const std::string& value);

struct OptionRow {
  // Every way of writing the option, separated by spaces. One of a slash (a
  // DOS switch) is taken in any letter case.
  std::string_view spellings;
  // What the help calls its value; empty for an option that takes none.
  std::string_view value_name;
  // Null for "--", which ends the options.
  Take take;
  // The help's line: its first column, then what the option does, wrapped
  // to the help's width where it holds no line end of its own. "{forms}"
  // stands for the list of the forms (form_help).
  std::string_view usage;
  std::string_view help;
  // For an option whose value may be left out, and then comes only after
  // "=": the value it stands for without one. Empty for the others.
  std::string_view value_left_out = {};
};

constexpr int kLongestWaitSeconds = 3600;

// A count of seconds to wait, 0 to kLongestWaitSeconds.
std::optional<std::chrono::seconds> seconds_named(std::string_view text) {
  int seconds = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seconds);
  if (text.empty() || error != std::errc() || stop != end || seconds < 0 ||
      seconds > kLongestWaitSeconds) {
    return std::nullopt;
  }
  return std::chrono::seconds(seconds);
}

// --charts=FORMS: each form of the comma list, added once to those the
// options have already.
Problem take_chart_forms(Options& options, const std::string& value);

// In the help's order. The lines of -h and -- end where they do so that the
// help keeps the lines it has always had.
constexpr OptionRow kOptions[] = {
    {"--format", "FORMAT",
     [](Options& o, const std::string& value) -> Problem {
       o.form = form_named(value);
       if (o.form == nullptr) {
         return unknown_format(value, form_names());
       }
       return std::nullopt;
     },
     "--format=FORMAT", "what the report holds: {forms}"},
    {"--view", "FILE",
     [](Options& o, const std::string& value) -> Problem {
       o.view_file = value;
       o.action = Action::kView;
       return std::nullopt;
     },
     "--view FILE",
     "show a colour-coded file of the board on standard output, as ansi "
     "unless --format says otherwise"},
    {"--check", "",
     [](Options& o, const std::string&) -> Problem {
       o.check = true;
       o.action = Action::kCheck;
       return std::nullopt;
     },
     "--check",
     "list on standard output the user records whose values cannot be right "
     "(in text, or json with --format); no report is written"},
    {"--colors", "D:C,..",
     [](Options& o, const std::string& value) -> Problem {
       const std::optional<render::Palette> palette =
           render::parse_palette(value, o.palette);
       if (!palette) {
         return bad_colours(value);
       }
       o.palette = *palette;
       return std::nullopt;
     },
     "--colors=D:C,..",
     "the colour C (0-15, the PC's text colours) that colour code D (0-9) "
     "shows in ansi and html"},
    {"--wait", "SECONDS",
     [](Options& o, const std::string& value) -> Problem {
       o.held_report_wait = seconds_named(value);
       if (!o.held_report_wait) {
         return bad_wait(value, kLongestWaitSeconds);
       }
       return std::nullopt;
     },
     "--wait=SECONDS",
     "how long to wait for a report another program holds open (Windows; 30 "
     "unless set, 0 to fail at once)"},
    {"-q --quiet", "",
     [](Options& o, const std::string&) -> Problem {
       o.quiet = true;
       return std::nullopt;
     },
     "-q, --quiet",
     "show no banner and no progress line; a failure still shows its message "
     "and its reason"},
    {"-o --output", "FORMAT:FILE",
     [](Options& o, const std::string& value) -> Problem {
       // Split at the first colon: FILE may hold a drive letter's.
       const std::size_t colon = value.find(':');
       const FormRow* form = colon == std::string::npos
                                 ? nullptr
                                 : form_named(value.substr(0, colon));
       if (form == nullptr || colon + 1 == value.size()) {
         return bad_output(value, form_names());
       }
       o.outputs.push_back({form, value.substr(colon + 1)});
       return std::nullopt;
     },
     "-o, --output=FORMAT:FILE",
     "also write the report in FORMAT to FILE, from the same scan (may be "
     "given more than once)"},
    {"--history", "FILE",
     [](Options& o, const std::string& value) -> Problem {
       o.history = value;
       return std::nullopt;
     },
     "--history=FILE",
     "add a line of this run's figures to FILE, and draw the last runs of it "
     "on the web page"},
    {"--no-sauce", "",
     [](Options& o, const std::string&) -> Problem {
       o.sauce = false;
       return std::nullopt;
     },
     "--no-sauce", "write the ans form without its SAUCE record"},
    {"--charts", "FORMS", take_chart_forms, "--charts[=FORMS]",
     "end the ansi, ans and text forms, or those FORMS names (of bbs, ansi, "
     "text and ans, with commas between), with the board at a glance as bars",
     "ansi,ans,text"},
    {"-C --directory", "DIR",
     [](Options& o, const std::string& value) -> Problem {
       o.directory = value;
       return std::nullopt;
     },
     "-C, --directory=DIR",
     "run as if started in the folder DIR (a drive letter placed as in the "
     "report's name)"},
    {"-h --help /? /h /help", "",
     [](Options& o, const std::string&) -> Problem {
       o.action = Action::kShowHelp;
       return std::nullopt;
     },
     "-h, --help, /?",
     "show this help and exit (so do /h and /help, in any letter case; other "
     "switches of a slash and letters\nare refused)"},
    {"--version", "",
     [](Options& o, const std::string&) -> Problem {
       o.action = Action::kShowVersion;
       return std::nullopt;
     },
     "--version", "show the version and exit"},
    {"--", "", nullptr, "--",
     "end of the options: what follows is the report's\nname, even if it "
     "starts with a dash or is a slash\nand letters"},
};

std::vector<std::string_view> spellings_of(const OptionRow& row) {
  std::vector<std::string_view> spellings;
  std::string_view rest = row.spellings;
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    spellings.push_back(rest.substr(0, space));
    rest.remove_prefix(space == std::string_view::npos ? rest.size()
                                                       : space + 1);
  }
  return spellings;
}

// The help's first column shows an option's first spelling and the name of
// its value, if it takes one.
constexpr bool usages_name_their_options() {
  for (const OptionRow& row : kOptions) {
    const std::string_view first =
        row.spellings.substr(0, row.spellings.find(' '));
    if (row.usage.find(first) == std::string_view::npos ||
        row.usage.find(row.value_name) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}
static_assert(usages_name_their_options());

// Whether `name` is one of the row's spellings.
bool is_spelt(const OptionRow& row, std::string_view name) {
  for (const std::string_view spelling : spellings_of(row)) {
    if (spelling[0] == '/' ? platform::equal_ignoring_ascii_case(name, spelling)
                           : name == spelling) {
      return true;
    }
  }
  return false;
}

const OptionRow* option_named(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    if (is_spelt(row, name)) {
      return &row;
    }
  }
  return nullptr;
}

// The edit distance (Levenshtein) between two names.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) {
    row[j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                         diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The name of `names` nearest to an unknown one: within two edits, and
// fewer than half the name's length, so that "-x" is not taken for "-q";
// the first on a tie. Empty when none is near.
std::string_view nearest_name(std::string_view name,
                              const std::vector<std::string_view>& names) {
  std::string_view nearest;
  std::size_t best = 3;
  for (const std::string_view known : names) {
    const std::size_t distance = edit_distance(name, known);
    if (distance < best && 2 * distance < known.size()) {
      best = distance;
      nearest = known;
    }
  }
  return nearest;
}

// The spelling nearest to an unknown option's name, as nearest_name finds
// it among the table's spellings.
std::string_view nearest_spelling(std::string_view name) {
  std::vector<std::string_view> spellings;
  for (const OptionRow& row : kOptions) {
    for (const std::string_view spelling : spellings_of(row)) {
      spellings.push_back(spelling);
    }
  }
  return nearest_name(name, spellings);
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

// The form's name nearest to an unknown one, in any letter case.
std::string_view nearest_form_name(std::string_view name) {
  std::vector<std::string_view> names;
  names.reserve(kForms.size());
  for (const FormRow& form : kForms) {
    names.push_back(form.name);
  }
  return nearest_name(ascii_lower(name), names);
}

// What is wrong with a name of --charts=FORMS, if anything.
Problem chart_form_problem(std::string_view name, const std::string& value) {
  const FormRow* form = form_named(name);
  if (name.empty()) {
    return chart_form_missing(value, chart_form_names());
  }
  if (form == nullptr) {
    return unknown_chart_form(name, nearest_form_name(name),
                              chart_form_names());
  }
  if (!takes_block_charts(*form)) {
    return form_takes_no_charts(form->name, chart_form_names());
  }
  return std::nullopt;
}

Problem take_chart_forms(Options& options, const std::string& value) {
  std::string_view rest = value;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    if (Problem problem = chart_form_problem(name, value)) {
      return problem;
    }
    const render::Form form = std::get<render::Form>(form_named(name)->writer);
    std::vector<render::Form>& forms = options.chart_forms;
    if (std::find(forms.begin(), forms.end(), form) == forms.end()) {
      forms.push_back(form);
    }
    if (comma == std::string_view::npos) {
      return std::nullopt;
    }
    rest.remove_prefix(comma + 1);
  }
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

// Walks the arguments; each option with a value takes it from "=VALUE" or
// from the next argument. After a faulty option the rest is only noted, for
// where the report or the viewed file would have gone, so that the error and
// the usage keep off a standard output that a pipe reads as data.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments)
      : arguments_(arguments) {}

  Options parse() {
    bool options_ended = false;
    for (; next_ < arguments_.size() && !shows_text(); ++next_) {
      const std::string& argument = arguments_[next_];
      if (!options_ended && is_option(argument)) {
        options_ended = take_option(argument);
      } else if (!options_.report_name) {
        options_.report_name = argument;
      } else {
        options_.ignored.push_back(argument);
      }
    }
    if (options_.action == Action::kView && options_.form != nullptr &&
        !std::holds_alternative<render::Form>(options_.form->writer)) {
      refuse(view_needs_text(options_.form->name));
    }
    if (options_.action == Action::kView && !options_.outputs.empty()) {
      refuse(view_writes_no_file("--output"));
    }
    if (options_.action == Action::kView && options_.history) {
      refuse(view_writes_no_file("--history"));
    }
    if (options_.check) {
      refuse_with_check();
    }
    return options_;
  }

 private:
  bool shows_text() const {
    return options_.action == Action::kShowHelp ||
           options_.action == Action::kShowVersion;
  }

  bool faulted() const { return options_.action == Action::kBadUsage; }

  // --check lists on standard output, in text or JSON, and writes no file.
  void refuse_with_check() {
    if (options_.view_file) {
      refuse(std::string(kCheckTakesNoView));
    }
    if (options_.form != nullptr && options_.form->name != "text" &&
        options_.form->name != "json") {
      refuse(check_lists_as_text_or_json(options_.form->name));
    }
    if (options_.report_name) {
      refuse(check_writes_no_file("report name"));
    }
    if (!options_.outputs.empty()) {
      refuse(check_writes_no_file("--output"));
    }
    if (options_.history) {
      refuse(check_writes_no_file("--history"));
    }
  }

  // The first fault decides.
  void refuse(std::string problem) {
    if (!faulted()) {
      options_.action = Action::kBadUsage;
      options_.problem = std::move(problem);
    }
  }

  // True when the argument ends the options.
  bool take_option(const std::string& argument) {
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const OptionRow* row = option_named(name);
    if (row != nullptr && row->take == nullptr && argument == name) {
      return true;
    }
    if (row == nullptr || row->take == nullptr) {
      refuse(unknown_option(argument, nearest_spelling(name)));
    } else if (row->value_name.empty()) {
      take(*row, {});
    } else if (!row->value_left_out.empty() && equals == std::string::npos) {
      take(*row, std::string(row->value_left_out));
    } else if (std::optional<std::string> value = value_of(argument, equals)) {
      take(*row, *value);
    } else {
      refuse(option_needs_a_value(name));
    }
    return false;
  }

  // After a fault the option is noted, and the fault still decides.
  void take(const OptionRow& row, const std::string& value) {
    const bool after_a_fault = faulted();
    const Problem problem = row.take(options_, value);
    if (after_a_fault) {
      options_.action = Action::kBadUsage;
    } else if (problem) {
      refuse(*problem);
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

  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  Options options_;
};

// The help's columns: what an option does starts at kHelpIndent and its
// lines end by kHelpWidth.
constexpr std::size_t kHelpIndent = 19;
constexpr std::size_t kHelpWidth = 73;

// `text` filled into lines of up to kHelpWidth columns from kHelpIndent on,
// its own line ends kept; `line` holds the start of the first.
std::string wrapped(std::string line, std::string_view text) {
  const std::string indent(kHelpIndent, ' ');
  std::string lines;
  bool line_started = false;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of(" \n");
    const std::string_view word = text.substr(0, end);
    const bool breaks = end != std::string_view::npos && text[end] == '\n';
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line_started && line.size() + 1 + word.size() > kHelpWidth) {
      lines += line + "\n";
      line = indent;
      line_started = false;
    }
    line += line_started ? " " : "";
    line += word;
    line_started = true;
    if (breaks) {
      lines += line + "\n";
      line = indent;
      line_started = false;
    }
  }
  return lines + line + "\n";
}

// The option's help with the list of forms put in.
std::string help_of(const OptionRow& row) {
  std::string help(row.help);
  const std::string_view forms = "{forms}";
  if (const std::size_t at = help.find(forms); at != std::string::npos) {
    help.replace(at, forms.size(), form_help());
  }
  return help;
}

// The option's lines: its usage, then what it does from kHelpIndent on, on
// a line of its own when the usage leaves no room.
std::string help_lines(const OptionRow& row) {
  std::string line = "  " + std::string(row.usage);
  if (line.size() + 2 > kHelpIndent) {
    return line + "\n" + wrapped(std::string(kHelpIndent, ' '), help_of(row));
  }
  line.append(kHelpIndent - line.size(), ' ');
  return wrapped(line, help_of(row));
}

}  // namespace

Options parse_options(const std::vector<std::string>& arguments) {
  return Parser(arguments).parse();
}

std::string option_help() {
  std::string help;
  for (const OptionRow& row : kOptions) {
    help += help_lines(row);
  }
  return help;
}

std::vector<std::string> option_spellings() {
  std::vector<std::string> spellings;
  for (const OptionRow& row : kOptions) {
    for (const std::string_view spelling : spellings_of(row)) {
      spellings.emplace_back(spelling);
    }
  }
  return spellings;
}

}  // namespace vavuveve
