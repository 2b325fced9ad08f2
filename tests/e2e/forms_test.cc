// The report's other forms from the program under test, byte for byte
// against those of the program this suite was built with: run against the
// Windows build (windows.*), they show that it writes the same forms. What
// each form holds is checked through real tools by tests/forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "e2e/e2e_support.h"
#include "support/html_page.h"

namespace e2e {
namespace {

using bbs_builder::User;

// A board whose rounded figures stay put while the test runs: its day counts
// lie a quarter and a twelfth of a day past whole numbers (see Today). The
// name has high bytes (0x81 u with diaeresis, 0xF0 the bar) and a character
// HTML escapes.
class Forms : public ::testing::Test {
 protected:
  Forms() {
    User user;
    user.age = 30;
    user.logons = 12;
    user.time_online = 5400.0f;
    user.modem_speed = 14400;
    user.upload_kb = 3000;
    user.download_kb = 1024;
    User other = user;
    user.first_logon_date = today_.date_before(100);
    user.last_logon_time = today_.logon_before(3);
    other.first_logon_date = today_.date_before(4000);
    other.last_logon_time = today_.logon_before(40);
    other.age = 45;
    dir_.write("Config.dat",
               bbs_builder::config_record("DATA\\", "M\x81hle & Co \xF0 BBS"));
    dir_.write("DATA/USER.LST",
               bbs_builder::user_list({user, user, user, other}));
    options_.tz = today_.tz;
  }

  const Today today_;
  TempDir dir_;
  RunOptions options_;
};

// Blanks what follows the clock: the JSON form's figures that follow it to
// the second (the time of the run and the unrounded day counts) and the web
// page's line with the run's date and time; other forms pass unchanged.
std::string without_clock_figures(std::string text) {
  const std::size_t generated = text.find("<p>Generated ");
  if (generated != std::string::npos) {
    text.erase(generated, text.find("</p>", generated) - generated);
  }
  for (const std::string key :
       {"\"generated_at\": \"", "\"days_since_first_logon\": {",
        "\"days_since_last_logon\": {"}) {
    const std::size_t start = text.find(key);
    if (start != std::string::npos) {
      const std::size_t from = start + key.size();
      const char end = key.back() == '{' ? '}' : '"';
      text.erase(from, text.find(end, from) - from);
    }
  }
  return text;
}

TEST_F(Forms, AreTheSameFromEitherBuildInAFileAndOnStandardOutput) {
  RunOptions this_build = options_;
  this_build.this_build = true;
  for (const std::string form :
       {"bbs", "ansi", "html", "text", "ans", "json"}) {
    SCOPED_TRACE(form);
    const std::string option = "--format=" + form;
    ASSERT_EQ(
        0, run_app(dir_.path(), {option, "EXPECTED"}, this_build).exit_status);
    const std::string expected = without_clock_figures(dir_.read("EXPECTED"));

    ASSERT_EQ(0,
              run_app(dir_.path(), {option, "REPORT"}, options_).exit_status);
    EXPECT_EQ(expected, without_clock_figures(dir_.read("REPORT")));
    const RunResult piped = run_app(dir_.path(), {option, "-"}, options_);
    EXPECT_EQ(0, piped.exit_status);
    EXPECT_EQ(expected, without_clock_figures(piped.console));
  }
}

TEST_F(Forms, EachOutputOfOneRunIsItsFormsBytes) {
  RunOptions this_build = options_;
  this_build.this_build = true;
  const std::vector<std::string> forms = {"ansi", "html", "text", "ans",
                                          "json"};
  std::vector<std::string> arguments = {"MAIN"};
  for (const std::string& form : forms) {
    arguments.push_back("--output=" + form + ":OUT." + form);
  }
  ASSERT_EQ(0, run_app(dir_.path(), arguments, options_).exit_status);
  for (const std::string& form : forms) {
    SCOPED_TRACE(form);
    ASSERT_EQ(0,
              run_app(dir_.path(), {"--format=" + form, "EXPECTED"}, this_build)
                  .exit_status);
    EXPECT_EQ(without_clock_figures(dir_.read("EXPECTED")),
              without_clock_figures(dir_.read("OUT." + form)));
  }
}

// The history line a build added to `history`, without the figures that
// follow the clock.
nlohmann::json added_line(const std::string& history) {
  const std::size_t start = history.rfind('\n', history.size() - 2) + 1;
  nlohmann::json line = nlohmann::json::parse(history.substr(start));
  line.erase("generated_at");
  line["statistics"].erase("days_since_first_logon");
  line["statistics"].erase("days_since_last_logon");
  return line;
}

TEST_F(Forms, ChartsAndTheHistoryAreTheSameFromEitherBuild) {
  RunOptions this_build = options_;
  this_build.this_build = true;
  const std::string earlier =
      "{\"generated_at\":\"2026-12-20T04:30:00+00:00\",\"user_count\":2,"
      "\"statistics\":{\"logons\":{\"total\":10}}}\n"
      "not a run's line\n";
  for (const std::string form : {"ansi", "ans", "text", "html"}) {
    SCOPED_TRACE(form);
    std::string history[2];
    std::string report[2];
    for (int build = 0; build < 2; ++build) {
      dir_.write("HIST.JSN", earlier);
      const RunResult run = run_app(dir_.path(),
                                    {"-q", "--format=" + form, "--charts",
                                     "--history=HIST.JSN", "REPORT"},
                                    build == 0 ? this_build : options_);
      ASSERT_EQ(0, run.exit_status) << run.errors;
      // Each build's console ends its lines its own way.
      std::string errors = run.errors;
      errors.erase(std::remove(errors.begin(), errors.end(), '\r'),
                   errors.end());
      EXPECT_EQ(
          "VAVUveve: HIST.JSN: skipped line 2, which is damaged (not a run's "
          "line); remove or mend that line, the history's other lines are "
          "kept\n",
          errors);
      history[build] = dir_.read("HIST.JSN");
      report[build] = without_clock_figures(dir_.read("REPORT"));
      ASSERT_EQ(0u, history[build].find(earlier));
    }
    EXPECT_EQ(report[0], report[1]);
    EXPECT_NE(std::string::npos,
              report[0].find("Users by recorded modem speed"));
    EXPECT_EQ(added_line(history[0]), added_line(history[1]));
  }
}

TEST_F(Forms, ViewShowsAColourCodedFileAsTheRunWouldHaveWrittenIt) {
  const RunResult written = run_app(dir_.path(), {"STATS.ANS"}, options_);
  ASSERT_EQ(0, written.exit_status) << written.console << written.errors;
  for (const std::string form : {"ansi", "text"}) {
    SCOPED_TRACE(form);
    const RunResult run =
        run_app(dir_.path(), {"--format=" + form, "-"}, options_);
    const RunResult view =
        run_app(dir_.path(), {"--view", "STATS.ANS", "--format=" + form});
    EXPECT_EQ(0, view.exit_status);
    EXPECT_EQ("", view.errors);
    EXPECT_EQ(run.console, view.console);
  }
  const RunResult missing = run_app(dir_.path(), {"--view", "MISSING.ANS"});
  EXPECT_EQ(1, missing.exit_status);
  EXPECT_EQ("", missing.console);
  EXPECT_EQ(0u, missing.errors.find("VAVUveve: MISSING.ANS: "))
      << missing.errors;
}

TEST_F(Forms, ViewTitlesThePageWithTheFilesNameAsTyped) {
  ASSERT_EQ(0, run_app(dir_.path(), {"STATS.ANS"}, options_).exit_status);
  const std::string name = "Bericht-\xC3\xBC.ans";  // u with diaeresis
  dir_.write(name, dir_.read("STATS.ANS"));
  const RunResult view =
      run_app(dir_.path(), {"--view", name, "--format=html"});
  EXPECT_EQ(0, view.exit_status);
  EXPECT_NE(std::string::npos, view.console.find("<title>" + name + "</title>"))
      << view.console.substr(0, 200);
}

// ANSI art as a drawing program saves it: SGR colours, the cursor moving on,
// a sequence that clears the screen, and a SAUCE record with its title.
std::string ansi_art() {
  std::string record(128, ' ');
  record.replace(0, 7, "SAUCE00");
  record.replace(7, 9, "Rusty Art");
  record[104] = '\0';  // no comment lines
  return "\x1b[1;33;44mHi\x1b[0m \x1b[2Cthere\x1b[2J\r\n"
         "\x1b[5;31mX\x1A" +
         record;
}

TEST(ViewOfAnsiArt, ShowsItsColoursAndLeavesItsSequencesAndRecordOut) {
  TempDir dir;
  dir.write("ART.ANS", ansi_art());
  struct Case {
    std::string form;
    std::string expected;
  };
  const Case cases[] = {
      {"bbs", ansi_art()},
      {"ansi",
       "\x1b[0;44;93mHi\x1b[0;40;37m   there\x1b[0m\n"
       "\x1b[0;5;40;31mX\x1b[0m"},
      {"text", "Hi   there\nX"},
      // The page takes the title of the file's SAUCE record.
      {"html", testing_support::html_page(
                   "Rusty Art",
                   "<span style=\"color:#FFFF55;background:#0000AA\">Hi</span>"
                   "<span style=\"color:#AAAAAA\">   there</span>\n"
                   "<span style=\"color:#AA0000\">X</span>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    const RunResult view =
        run_app(dir.path(), {"--view", "ART.ANS", "--format=" + c.form});
    EXPECT_EQ(0, view.exit_status);
    EXPECT_EQ("", view.errors);
    EXPECT_EQ(c.expected, view.console);
  }
}

}  // namespace
}  // namespace e2e
