// The command line: options wherever they stand until "--", and the report's
// name, the first argument that is not an option. Options are those starting
// with a dash and DOS switches: "/?" or "/" and letters only ("/h", "/HELP").
// Each option is a row of the table in options.cc.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "main/forms.h"
#include "render/palette.h"

namespace vavuveve {

struct Options {
  enum class Action {
    kWriteReport,  // the run: write the report
    kView,         // --view FILE: show a colour-coded file
    kCheck,        // --check: list the user records that cannot be right
    kShowHelp,     // -h, --help, /?, /h, /help (switches in any case)
    kShowVersion,  // --version
    kBadUsage,     // `problem` says what is wrong
  };
  Action action = Action::kWriteReport;
  std::optional<std::string> report_name;
  std::optional<std::string> view_file;
  // --check, kept after a faulty option too: standard output carries the
  // check's list.
  bool check = false;
  // A row of kForms; null: the board's own form for a report, ANSI for
  // --view.
  const FormRow* form = nullptr;
  render::Palette palette = render::kDefaultPalette;
  // --wait: how long a report that another program holds open is waited
  // for; unset, the platform's own wait.
  std::optional<std::chrono::seconds> held_report_wait;
  // -q: no banner and no progress line; failures are still told.
  bool quiet = false;
  // --no-sauce: the ans form without its SAUCE record.
  bool sauce = true;
  // --charts[=FORMS]: the forms that end with the board at a glance as
  // block bars, each once; --charts alone names ansi, ans and text.
  std::vector<render::Form> chart_forms;
  // --output=FORMAT:FILE, in their order: further reports of the same run.
  struct Output {
    const FormRow* form;
    std::string name;
  };
  std::vector<Output> outputs;
  // --history=FILE: the history of runs this run adds its line to.
  std::optional<std::string> history;
  // -C: the folder the run goes on in, a name of the system's own.
  std::optional<std::string> directory;
  std::string problem;
  // The arguments after the report's name that are not options: ignored,
  // with a warning.
  std::vector<std::string> ignored;
};

// The first of --help, --version and a faulty option decides the action
// (after a faulty one the rest is still read, for the report's name and
// --view, so that the run knows whether standard output carries data);
// arguments after the report's name are ignored unless they are options. A
// lone "-" is a name (standard output), not an option; so is a lone "/".
Options parse_options(const std::vector<std::string>& arguments);

// The help's list of the options, a line or more each, from the table.
std::string option_help();

// Every way of writing every option, as the table has them ("-h", "/?").
std::vector<std::string> option_spellings();

}  // namespace vavuveve
