// The command line: which action it asks for and which name is the report,
// the options' help from their table, and the manual page against it.
#include "main/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace vavuveve {
namespace {

using Action = Options::Action;

// One command line and what parsing it must give. An absent report_name means that no name was
// taken, which is not the same as an empty name. The problem is empty in the rows whose action is
// not kBadUsage, so a message that turns up beside a good action fails the row too.
struct Case {
  std::vector<std::string> arguments;
  Action action;
  std::optional<std::string> report_name;
  std::string problem;
};

// "[--charts=bbs][R]": a case's arguments, for its trace.
std::string trace_of(const std::vector<std::string>& arguments) {
  std::string trace;
  // The brackets keep the bounds of an argument with spaces visible, and an empty argument still
  // shows, as []. With no arguments at all the trace is the empty string.
  for (const std::string& argument : arguments) {
    trace += "[" + argument + "]";
  }
  return trace;
}

// Each case's arguments give its action, report name and problem.
template <std::size_t N>
void expect_parsed(const Case (&cases)[N]) {
  // The array comes in by reference, so N is deduced from it and the loop covers however many rows
  // a test writes; passed as a pointer it would have lost its length. The checks are EXPECT, not
  // ASSERT, so a row that fails does not hide the rows after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(trace_of(c.arguments));
    const Options options = parse_options(c.arguments);
    EXPECT_EQ(c.action, options.action);
    EXPECT_EQ(c.report_name, options.report_name);
    EXPECT_EQ(c.problem, options.problem);
  }
}

// Two swapped letters cost two edits, as in --fromat for --format, and a missing or wrong letter
// costs one, as in --chart or --no-sause. --fmt lacks the o, r and a of --format, three edits, so
// it gets no guess. Neither does -x, although -h is a single edit away. The part before the equals
// sign is what gets compared, while the message repeats the argument whole: --directroy=D is
// matched as --directroy.
TEST(ParseOptions, AnUnknownOptionNamesTheNearestWithinTwoEdits) {
  const Case cases[] = {
      {{"--fromat=html", "R"},
       Action::kBadUsage,
       "R",
       "unknown option --fromat=html (did you mean --format?)"},
      {{"--formt", "html", "R"},
       Action::kBadUsage,
       "html",
       "unknown option --formt (did you mean --format?)"},
      {{"--veiw", "F"},
       Action::kBadUsage,
       "F",
       "unknown option --veiw (did you mean --view?)"},
      {{"--quite", "R"},
       Action::kBadUsage,
       "R",
       "unknown option --quite (did you mean --quiet?)"},
      {{"--no-sause", "R"},
       Action::kBadUsage,
       "R",
       "unknown option --no-sause (did you mean --no-sauce?)"},
      {{"--chart", "R"},
       Action::kBadUsage,
       "R",
       "unknown option --chart (did you mean --charts?)"},
      {{"--directroy=D", "R"},
       Action::kBadUsage,
       "R",
       "unknown option --directroy=D (did you mean --directory?)"},
      {{"/hepl"},
       Action::kBadUsage,
       std::nullopt,
       "unknown option /hepl (did you mean /help?)"},
      // Three edits, or a short option: no guess.
      {{"--fmt", "R"}, Action::kBadUsage, "R", "unknown option --fmt"},
      {{"-x", "R"}, Action::kBadUsage, "R", "unknown option -x"},
      {{"--zzz", "R"}, Action::kBadUsage, "R", "unknown option --zzz"},
  };
  // The report names in the rows hold a second rule: an option that is not known claims no value.
  // In --formt html R the word html therefore becomes the report's name, and R is a further name
  // that comes too late.
  expect_parsed(cases);
}

// The first name is the report's; later names are kept in ignored, in their order and with their
// spaces, so that "C D" stays one entry. The -q between them still works as an option and must not
// be listed.
TEST(ParseOptions, ArgumentsAfterTheReportsNameAreNotedAsIgnored) {
  EXPECT_EQ((std::vector<std::string>{"B.ANS", "C D"}),
            parse_options({"A.ANS", "B.ANS", "-q", "C D"}).ignored);
  // After "--" an argument with a dash is a plain name. The report already has its name here, so
  // -x is an extra name and not an unknown option.
  EXPECT_EQ((std::vector<std::string>{"-x"}),
            parse_options({"A.ANS", "--", "-x"}).ignored);
  // Options are accepted on both sides of the name, so --charts after A.ANS is carried out and not
  // ignored.
  EXPECT_TRUE(parse_options({"-q", "A.ANS", "--charts"}).ignored.empty());
}

// Both spellings go through the same checks in one loop, so they cannot come to differ in form,
// palette or name. The closing "-" must be left over as the report's name: if an option took one
// argument too many or too few, report_name would show it.
TEST(ParseOptions, TakesValuesAfterAnEqualsSignOrAsTheNextArgument) {
  const Options joined = parse_options({"--format=html", "--colors=1:4", "-"});
  const Options apart =
      parse_options({"--format", "html", "--colors", "1:4", "-"});
  for (const Options& options : {joined, apart}) {
    EXPECT_EQ(Action::kWriteReport, options.action);
    // ASSERT ends the test here when form is null; with EXPECT the next line would follow the null
    // pointer.
    ASSERT_NE(nullptr, options.form);
    EXPECT_EQ("html", options.form->name);
    // The pair 1:4 gives colour code digit 1 the PC colour 4, which is red. Digit 0 was not named
    // and so must keep its default, which shows that --colors changes single entries and does not
    // replace the whole palette.
    EXPECT_EQ(render::PcColour::kRed, options.palette[1]);
    EXPECT_EQ(render::kDefaultPalette[0], options.palette[0]);
    EXPECT_EQ("-", options.report_name);
  }
  // Without --wait the field holds no value. That keeps "not given" apart from the zero of the
  // next check, which asks to fail at once.
  EXPECT_FALSE(joined.held_report_wait);
  EXPECT_EQ(std::chrono::seconds(0),
            parse_options({"--wait=0", "-"}).held_report_wait);
  // 3600 is the largest wait taken; the rows for bad usage further down refuse 3601.
  EXPECT_EQ(std::chrono::seconds(3600),
            parse_options({"--wait", "3600", "-"}).held_report_wait);
  const Options view = parse_options({"--view", "WELCOME.ANS"});
  EXPECT_EQ(Action::kView, view.action);
  EXPECT_EQ("WELCOME.ANS", view.view_file);
  // A null form tells that no --format was given, so a view can still pick its form later, with
  // colours or plain. Filling in a form here would make the two cases look the same.
  EXPECT_EQ(nullptr, view.form);
}

// No arguments at all is not a fault to the parser: it gives kWriteReport without a name and
// without a problem, and run() deals with the missing name. Help and version end the reading. In
// --version --help the first one wins, and a name that stands before --help is noted while one
// after it is not.
TEST(ParseOptions, FindsTheActionAndTheReportName) {
  const Case cases[] = {
      {{}, Action::kWriteReport, std::nullopt, ""},
      {{"STATS.ANS"}, Action::kWriteReport, "STATS.ANS", ""},
      {{"STATS.ANS", "extra"}, Action::kWriteReport, "STATS.ANS", ""},
      {{"-h"}, Action::kShowHelp, std::nullopt, ""},
      {{"--help"}, Action::kShowHelp, std::nullopt, ""},
      {{"/?"}, Action::kShowHelp, std::nullopt, ""},
      {{"STATS.ANS", "--help"}, Action::kShowHelp, "STATS.ANS", ""},
      {{"--version"}, Action::kShowVersion, std::nullopt, ""},
      {{"--version", "--help"}, Action::kShowVersion, std::nullopt, ""},
      {{"--colour"},
       Action::kBadUsage,
       std::nullopt,
       "unknown option --colour (did you mean --colors?)"},
      {{"STATS.ANS", "-x"},
       Action::kBadUsage,
       "STATS.ANS",
       "unknown option -x"},
      {{"--", "--help"}, Action::kWriteReport, "--help", ""},
      {{"--", "-h", "--bogus"}, Action::kWriteReport, "-h", ""},
      {{"-"}, Action::kWriteReport, "-", ""},
      {{"./-x"}, Action::kWriteReport, "./-x", ""},
      {{"/tmp/STATS.ANS"}, Action::kWriteReport, "/tmp/STATS.ANS", ""},
      {{"/??"}, Action::kWriteReport, "/??", ""},
      {{"--format"},
       Action::kBadUsage,
       std::nullopt,
       "option --format needs a value"},
      // After a faulty option the name is still noted: a "-" there keeps
      // the error off standard output.
      {{"--format=pdf", "-"},
       Action::kBadUsage,
       "-",
       "unknown format pdf (bbs, ansi, html, text, ans, json, prom or csv)"},
      {{"--colors=0:16", "-"},
       Action::kBadUsage,
       "-",
       "bad colours 0:16 (DIGIT:COLOUR pairs, e.g. 0:7,1:11)"},
      {{"--wait=-1", "STATS.ANS"},
       Action::kBadUsage,
       "STATS.ANS",
       "bad wait -1 (whole seconds, 0 to 3600)"},
      {{"--wait=3601", "STATS.ANS"},
       Action::kBadUsage,
       "STATS.ANS",
       "bad wait 3601 (whole seconds, 0 to 3600)"},
      {{"--wait=1s", "STATS.ANS"},
       Action::kBadUsage,
       "STATS.ANS",
       "bad wait 1s (whole seconds, 0 to 3600)"},
      {{"--wait=", "STATS.ANS"},
       Action::kBadUsage,
       "STATS.ANS",
       "bad wait  (whole seconds, 0 to 3600)"},
      {{"--view", "A.ANS", "--format=json"},
       Action::kBadUsage,
       std::nullopt,
       "--view shows a colour-coded file, not json"},
      {{"--view", "A.ANS", "--format=PROM"},
       Action::kBadUsage,
       std::nullopt,
       "--view shows a colour-coded file, not prom"},
      {{"--view", "A.ANS", "--format=CSV"},
       Action::kBadUsage,
       std::nullopt,
       "--view shows a colour-coded file, not csv"},
      {{"-Q"}, Action::kBadUsage, std::nullopt, "unknown option -Q"},
      {{"STATS.ANS", "-C"},
       Action::kBadUsage,
       "STATS.ANS",
       "option -C needs a value"},
      {{"--directory"},
       Action::kBadUsage,
       std::nullopt,
       "option --directory needs a value"},
      {{"--quiet", "--help"}, Action::kShowHelp, std::nullopt, ""},
  };
  // The --view rows expect no report name, since A.ANS is the option's value and goes to
  // view_file. An option in last place with no value, such as -C after STATS.ANS, is a fault, but
  // the name found before it stays noted.
  expect_parsed(cases);
}

// Quiet and the folder are read wherever they stand, before the name, after it or after a fault.
// After "--" they are not read, so "-- -q" writes a report named -q and is not quiet.
TEST(ParseOptions, TakesTheSwitchesOfANightlyJob) {
  struct SwitchCase {
    std::vector<std::string> arguments;
    bool quiet;
    // Absent means that no folder was asked for, so the run stays where it was started.
    std::optional<std::string> directory;
    std::optional<std::string> report_name;
  };
  // A value is taken as it comes, even when it looks like something else: --directory - S has the
  // folder "-" and the report S, and S -C -- has the folder "--" and not an end of the options.
  // The short form takes an equals sign too, so -C=BBS gives BBS and not =BBS.
  const SwitchCase cases[] = {
      {{"STATS.ANS"}, false, std::nullopt, "STATS.ANS"},
      {{"-q", "STATS.ANS"}, true, std::nullopt, "STATS.ANS"},
      {{"STATS.ANS", "--quiet"}, true, std::nullopt, "STATS.ANS"},
      {{"--", "-q"}, false, std::nullopt, "-q"},
      // Noted after a fault, so that the fault's message comes without the
      // banner too.
      {{"--bogus", "-q"}, true, std::nullopt, std::nullopt},
      {{"-C", "/srv/bbs", "STATS.ANS"}, false, "/srv/bbs", "STATS.ANS"},
      {{"-C=BBS", "STATS.ANS"}, false, "BBS", "STATS.ANS"},
      {{"--directory=C:\\BBS", "-q", "S"}, true, "C:\\BBS", "S"},
      {{"--directory", "-", "S"}, false, "-", "S"},
      {{"S", "-C", "--"}, false, "--", "S"},
  };
  for (const SwitchCase& c : cases) {
    // Element 0 must exist, so a row with an empty argument list would need another trace, such as
    // trace_of.
    SCOPED_TRACE(c.arguments[0]);
    const Options options = parse_options(c.arguments);
    EXPECT_EQ(c.quiet, options.quiet);
    EXPECT_EQ(c.directory, options.directory);
    EXPECT_EQ(c.report_name, options.report_name);
  }
}

// Letter case is ignored, but the name must otherwise match in full: the beginning "an", the empty
// name and "text " with its trailing space are refused rather than mended.
TEST(ParseOptions, TakesFormNamesInAnyLetterCase) {
  struct FormCase {
    std::string argument;
    const char* form;  // null: refused
  };
  const FormCase cases[] = {
      {"--format=ansi", "ansi"},   {"--format=ANSI", "ansi"},
      {"--format=Html", "html"},   {"--format=bBs", "bbs"},
      {"--format=JSON", "json"},   {"--format=ANS", "ans"},
      {"--format=an", nullptr},    {"--format=", nullptr},
      {"--format=text ", nullptr},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.argument);
    const Options options = parse_options({c.argument, "-"});
    if (c.form == nullptr) {
      EXPECT_EQ(Action::kBadUsage, options.action);
      // A refused name leaves form null, so no default form slips in beside the error.
      EXPECT_EQ(nullptr, options.form);
    } else {
      EXPECT_EQ(Action::kWriteReport, options.action);
      ASSERT_NE(nullptr, options.form);
      // The name comes from the table and not from the argument, so --format=Html gives "html".
      EXPECT_EQ(c.form, options.form->name);
    }
  }
}

// The list is typed after an equals sign or left out. A separate next argument is not taken as the
// list, unlike with --format, because a bare --charts would otherwise swallow the report's name.
TEST(ParseOptions, ChartsNamesTheFormsThatEndWithTheBoardAtAGlance) {
  using render::Form;
  struct ChartsCase {
    std::vector<std::string> arguments;
    std::vector<Form> forms;  // in the order named, each once
    std::string problem;      // empty: taken (and then `forms` is checked)
  };
  // Forms keep the order in which they were first named, across repeats: --charts followed by
  // --charts=bbs gives ansi, ans and text from the bare option and then adds bbs. A guess is made
  // for a near miss, as bbz for bbs. ANSO is one edit from both ansi and ans, and ansi is the one
  // offered. With nothing near, as for xyz, the message lists the names instead.
  const ChartsCase cases[] = {
      {{"R"}, {}, ""},
      // Alone, the forms it has always ended; the next argument is no value.
      {{"--charts", "R"}, {Form::kAnsi, Form::kAns, Form::kText}, ""},
      {{"R", "--charts"}, {Form::kAnsi, Form::kAns, Form::kText}, ""},
      {{"--charts=bbs", "R"}, {Form::kBbs}, ""},
      {{"--charts=bbs,ans", "R"}, {Form::kBbs, Form::kAns}, ""},
      {{"--charts=TEXT,Ansi,bBs,ANS", "R"},
       {Form::kText, Form::kAnsi, Form::kBbs, Form::kAns},
       ""},
      // Repeated, the forms add up, each once.
      {{"--charts=bbs", "--charts=ans", "R"}, {Form::kBbs, Form::kAns}, ""},
      {{"--charts", "--charts=bbs", "R"},
       {Form::kAnsi, Form::kAns, Form::kText, Form::kBbs},
       ""},
      {{"--charts=ans,ans", "--charts=ans", "R"}, {Form::kAns}, ""},
      {{"--charts", "--charts", "R"},
       {Form::kAnsi, Form::kAns, Form::kText},
       ""},
      // Names that are no form, or a form without block bars.
      {{"--charts=bbz", "R"},
       {},
       "unknown form bbz in --charts (did you mean bbs?)"},
      {{"--charts=ANSO", "R"},
       {},
       "unknown form ANSO in --charts (did you mean ansi?)"},
      {{"--charts=xyz", "R"},
       {},
       "unknown form xyz in --charts (bbs, ansi, text or ans)"},
      {{"--charts=bbs,xyz", "R"},
       {},
       "unknown form xyz in --charts (bbs, ansi, text or ans)"},
      {{"--charts=html", "R"},
       {},
       "form html takes no --charts (only bbs, ansi, text or ans)"},
      {{"--charts=JSON", "R"},
       {},
       "form json takes no --charts (only bbs, ansi, text or ans)"},
      // An empty list, or an empty name in one.
      {{"--charts=", "R"},
       {},
       "an empty form name in --charts= (bbs, ansi, text or ans, with "
       "commas between)"},
      {{"--charts=bbs,", "R"},
       {},
       "an empty form name in --charts=bbs, (bbs, ansi, text or ans, with "
       "commas between)"},
      {{"--charts=,bbs", "R"},
       {},
       "an empty form name in --charts=,bbs (bbs, ansi, text or ans, with "
       "commas between)"},
      {{"--charts=bbs,,ans", "R"},
       {},
       "an empty form name in --charts=bbs,,ans (bbs, ansi, text or ans, "
       "with commas between)"},
      // The first fault decides.
      {{"--charts=html", "--charts=xyz", "R"},
       {},
       "form html takes no --charts (only bbs, ansi, text or ans)"},
  };
  for (const ChartsCase& c : cases) {
    SCOPED_TRACE(trace_of(c.arguments));
    const Options options = parse_options(c.arguments);
    // The rows carry no action of their own: a row with a problem must be bad usage, and one
    // without must go on to write the report.
    EXPECT_EQ(c.problem.empty() ? Action::kWriteReport : Action::kBadUsage,
              options.action);
    EXPECT_EQ(c.problem, options.problem);
    // R is the report's name in every row, also after a fault and right after a bare --charts.
    EXPECT_EQ("R", options.report_name);
    // After a fault the forms are not compared, so the empty lists in those rows are fillers and
    // promise nothing about what had been collected by then.
    if (c.problem.empty()) {
      EXPECT_EQ(c.forms, options.chart_forms);
    }
  }
}

// A slash followed by nothing but ASCII letters is a switch, known or not; a digit, a dot, an
// equals sign, a second slash or a byte beyond ASCII makes the argument a name. So /STATS is
// refused while /STATS.ANS is a report. On a system with slash paths, a file in the root folder
// with a name of letters alone has to come after "--".
TEST(ParseOptions, TakesDosSwitchesAsOptionsNeverAsNames) {
  // /hh gets no guess although /h is one edit away, as with the short dash options, and /V is no
  // short way to ask for the version.
  const Case cases[] = {
      {{"/h"}, Action::kShowHelp, std::nullopt, ""},
      {{"/H"}, Action::kShowHelp, std::nullopt, ""},
      {{"/help"}, Action::kShowHelp, std::nullopt, ""},
      {{"/HELP"}, Action::kShowHelp, std::nullopt, ""},
      {{"/HeLp", "STATS.ANS"}, Action::kShowHelp, std::nullopt, ""},
      {{"STATS.ANS", "/h"}, Action::kShowHelp, "STATS.ANS", ""},
      {{"--format=json", "/?"}, Action::kShowHelp, std::nullopt, ""},
      {{"/V"}, Action::kBadUsage, std::nullopt, "unknown option /V"},
      {{"/hh"}, Action::kBadUsage, std::nullopt, "unknown option /hh"},
      // The name after a faulty switch is still noted, as after any.
      {{"/STATS", "x"}, Action::kBadUsage, "x", "unknown option /STATS"},
      {{"STATS.ANS", "/x"},
       Action::kBadUsage,
       "STATS.ANS",
       "unknown option /x"},
      // Not letters only: names.
      {{"/"}, Action::kWriteReport, "/", ""},
      {{"/h1"}, Action::kWriteReport, "/h1", ""},
      {{"/h/"}, Action::kWriteReport, "/h/", ""},
      {{"/STATS.ANS"}, Action::kWriteReport, "/STATS.ANS", ""},
      {{"//h"}, Action::kWriteReport, "//h", ""},
      {{"/h=1"}, Action::kWriteReport, "/h=1", ""},
      {{"/\xC3\xA9"}, Action::kWriteReport, "/\xC3\xA9", ""},
      // After "--" and as an option's value, a name.
      {{"--", "/h"}, Action::kWriteReport, "/h", ""},
      {{"--", "/V"}, Action::kWriteReport, "/V", ""},
      {{"--view", "/h"}, Action::kView, std::nullopt, ""},
  };
  // The last row gives /h as the value of --view: the value is claimed before the argument is
  // looked at as a switch, so no help is shown.
  expect_parsed(cases);
}

// These texts are used inside messages and the help, so a new form in the table changes the
// expected strings here, in the parser's messages and in the option help below. The order is that
// of the table, and the last name is joined with "or".
TEST(Forms, AreListedFromTheTable) {
  EXPECT_EQ("bbs, ansi, html, text, ans, json, prom or csv", form_names());
  EXPECT_EQ(
      "bbs (the board's colour codes, the default), ansi (a terminal's "
      "colours), html (a web page), text (no colours), ans (ANSI art for "
      "boards and art viewers), json (the figures), prom (the figures for "
      "Prometheus's node exporter) or csv (the history as a spreadsheet)",
      form_help());
  // These are the forms that can end with bars. They are a part of the full list, in the table's
  // order, which is not the order that a bare --charts gives.
  EXPECT_EQ("bbs, ansi, text or ans", chart_form_names());
  EXPECT_EQ("bbs", default_report_form().name);
  // The argument says whether colours are wanted: ansi when they are, plain text when they are
  // not.
  EXPECT_EQ("ansi", default_view_form(true).name);
  EXPECT_EQ("text", default_view_form(false).name);
}

// The descriptions start in column 19, counted from 0. An option of up to 15 characters shares the
// line with its description: --format=FORMAT has 15, after two spaces and before two more.
// --charts[=FORMS] has 16, so it takes a line of its own and the description begins below it. The
// text for --format is built around the same words as form_help(), so a change to a form's
// description also moves the line breaks here.
TEST(OptionHelp, ListsEveryOptionInItsColumns) {
  EXPECT_EQ(
      "  --format=FORMAT  what the report holds: bbs (the board's colour "
      "codes,\n"
      "                   the default), ansi (a terminal's colours), html (a "
      "web\n"
      "                   page), text (no colours), ans (ANSI art for boards "
      "and\n"
      "                   art viewers), json (the figures), prom (the figures\n"
      "                   for Prometheus's node exporter) or csv (the history "
      "as\n"
      "                   a spreadsheet)\n"
      "  --view FILE      show a colour-coded file of the board on standard\n"
      "                   output, as ansi unless --format says otherwise\n"
      "  --check          list on standard output the user records whose "
      "values\n"
      "                   cannot be right (in text, or json with --format); "
      "no\n"
      "                   report is written\n"
      "  --colors=D:C,..  the colour C (0-15, the PC's text colours) that "
      "colour\n"
      "                   code D (0-9) shows in ansi and html\n"
      "  --wait=SECONDS   how long to wait for a report another program holds\n"
      "                   open (Windows; 30 unless set, 0 to fail at once)\n"
      "  -q, --quiet      show no banner and no progress line; a failure "
      "still\n"
      "                   shows its message and its reason\n"
      "  -o, --output=FORMAT:FILE\n"
      "                   also write the report in FORMAT to FILE, from the "
      "same\n"
      "                   scan (may be given more than once)\n"
      "  --history=FILE   add a line of this run's figures to FILE, and draw "
      "the\n"
      "                   last runs of it on the web page\n"
      "  --no-sauce       write the ans form without its SAUCE record\n"
      "  --charts[=FORMS]\n"
      "                   end the ansi, ans and text forms, or those FORMS "
      "names\n"
      "                   (of bbs, ansi, text and ans, with commas between),\n"
      "                   with the board at a glance as bars\n"
      "  -C, --directory=DIR\n"
      "                   run as if started in the folder DIR (a drive letter\n"
      "                   placed as in the report's name)\n"
      "  -h, --help, /?   show this help and exit (so do /h and /help, in any\n"
      "                   letter case; other switches of a slash and letters\n"
      "                   are refused)\n"
      "  --version        show the version and exit\n"
      "  --               end of the options: what follows is the report's\n"
      "                   name, even if it starts with a dash or is a slash\n"
      "                   and letters\n",
      option_help());
}

// The spellings of the manual page's option list (its ".It Fl" entries), in
// their order: "Fl x" is -x, "Cm x" x; the values ("Ar x") and the
// punctuation between are left out.
std::vector<std::string> manual_page_spellings() {
  std::ifstream page(MANUAL_PAGE_PATH, std::ios::binary);
  // ASSERT cannot be used in a function that returns a value. If the page does not open, the loop
  // reads nothing and the list comes back empty, so the caller's comparison fails as well.
  EXPECT_TRUE(page) << MANUAL_PAGE_PATH;
  std::vector<std::string> spellings;
  for (std::string line; std::getline(page, line);) {
    // With position 0, rfind can match at the start of the line and nowhere else, so this is a
    // test for the prefix.
    if (line.rfind(".It Fl ", 0) != 0) {
      continue;
    }
    // Dropping the four characters ".It " leaves "Fl" as the first word, so the first spelling
    // goes through the same loop as the later ones.
    std::istringstream words(line.substr(4));
    for (std::string macro, word; words >> macro;) {
      // The second read happens only after Fl or Cm; other words are passed over one at a time.
      // From "Fl q , Fl -quiet" come -q and then, since the word has a dash of its own, --quiet. A
      // macro at the very end with no word after it adds nothing and ends the loop.
      if ((macro == "Fl" || macro == "Cm") && words >> word) {
        spellings.push_back(macro == "Fl" ? "-" + word : word);
      }
    }
  }
  return spellings;
}

TEST(OptionHelp, TheManualPageListsTheOptionsOfTheTable) {
  const std::vector<std::string> table = option_spellings();
  // The order counts as well as the spellings, so a new option needs its entry at the same place
  // in the table and on the page.
  EXPECT_EQ(table, manual_page_spellings());
  // Not two empty lists: the table has the options the parser takes.
  for (const char* spelling : {"--format", "--view", "-h", "/help", "--"}) {
    EXPECT_NE(table.end(), std::find(table.begin(), table.end(), spelling))
        << spelling;
  }
}

}  // namespace
}  // namespace vavuveve
