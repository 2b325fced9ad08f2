// Messages that say what to do: a drive letter nothing places names its
// variable, whatever the name is of (the folder of -C, a report, the
// history).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs_builder.h"
#include "e2e/e2e_support.h"

namespace e2e {
namespace {

TEST(Hints, ADriveNothingPlacesNamesItsVariable) {
  struct Case {
    std::vector<std::string> arguments;
    std::string console;
    std::string reason_start;  // the name quoted for a shell, or for cmd
    // POSIX's words, then the note; Windows has its own words and says
    // instead that the host has no such drive.
    std::string posix_line_end;
    std::string windows_note;
  };
  const Case cases[] = {
      {{"-q", "-C", "C:\\SYSOP", "STATS.ANS"},
       "  Error: could not enter directory C:\\SYSOP.\n",
       "VAVUveve: " + posix_or_windows("'C:\\SYSOP'", "C:\\SYSOP") + ": ",
       "No such file or directory (no folder stands for drive C:; set "
       "VAVUVEVE_DRIVE_C to the host folder that does)\n",
       ""},
      {{"-q", "Q:\\NONE\\STATS.ANS"},
       "  Error: could not open output file Q:\\NONE\\STATS.ANS.\n",
       "VAVUveve: " +
           posix_or_windows("'Q:\\NONE\\STATS.ANS'", "Q:\\NONE\\STATS.ANS") +
           ": ",
       "No such file or directory (no folder stands for drive Q:; set "
       "VAVUVEVE_DRIVE_Q to the host folder that does)\n",
       " (there is no drive Q:; set VAVUVEVE_DRIVE_Q to the folder that stands "
       "for it)"},
      {{"-q", "--history=q:\\NONE\\H.JSN", "STATS.ANS"},
       "  Error: could not open output file q:\\NONE\\H.JSN.\n",
       "VAVUveve: " + posix_or_windows("'q:\\NONE\\H.JSN'", "q:\\NONE\\H.JSN") +
           ": ",
       "No such file or directory (no folder stands for drive Q:; set "
       "VAVUVEVE_DRIVE_Q to the host folder that does)\n",
       " (there is no drive Q:; set VAVUVEVE_DRIVE_Q to the folder that stands "
       "for it)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    TempDir dir;
    dir.write("Config.dat", bbs_builder::config_record("DATA\\", "Hint BBS"));
    dir.write("DATA/USER.LST", three_users());
    const auto before = dir.snapshot();
    const RunResult result = run_app(dir.path(), c.arguments);
    EXPECT_EQ(1, result.exit_status);
    EXPECT_EQ(console_text(c.console), result.console);
    if (!app_is_windows()) {
      EXPECT_EQ(c.reason_start + c.posix_line_end, result.errors);
    } else if (!c.windows_note.empty()) {
      // Wine's drive C: is there; Q: is not.
      EXPECT_EQ(0u, result.errors.find(c.reason_start)) << result.errors;
      EXPECT_NE(std::string::npos, result.errors.find(c.windows_note))
          << result.errors;
    }
    EXPECT_EQ(before, dir.snapshot());
  }
}

}  // namespace
}  // namespace e2e
