// Finding DOS-style names on a case-sensitive file system, in a real
// temporary directory.
#include "platform/path_lookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir_test.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class FindPathTest : public testing_support::TempDirTest {
 protected:
  static void make_file(const std::string& path) { write(path, path); }
};

TEST(EqualIgnoringAsciiCase, FoldsOnlyAsciiLetters) {
  struct Case {
    std::string a;
    std::string b;
    bool equal;
  };
  const Case cases[] = {
      {"", "", true},
      {"USER.LST", "user.lst", true},
      {"Config.dat", "CONFIG.DAT", true},
      {"AZ", "az", true},
      {"user.lst", "user.lsu", false},
      {"user.lst", "user.lst ", false},
      {"@[\\]^_", "`{|}~\x7F", false},  // 0x20 apart, but not letters
      {"\xC4", "\xE4", false},          // Latin-1 A and a umlaut
      {"\xC4\xD6", "\xC4\xD6", true},
      {"A\x80", "a\x80", true},
      {"DATA\\", "data/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    EXPECT_EQ(c.equal, equal_ignoring_ascii_case(c.a, c.b));
    EXPECT_EQ(c.equal, equal_ignoring_ascii_case(c.b, c.a));
  }
}

TEST_F(FindPathTest, FindsEveryPartWhateverItsCase) {
  make_file("data/user.lst");
  make_file("Config.dat");
  make_file("Sub/Dir/File.TXT");
  struct Case {
    std::string dos_path;
    std::string expected;
  };
  const Case cases[] = {
      {"DATA\\USER.LST", "data/user.lst"},
      {"data/user.lst", "data/user.lst"},
      {"Data\\User.Lst", "data/user.lst"},
      {"DATA/USER.LST", "data/user.lst"},
      {"CONFIG.DAT", "Config.dat"},
      {"SUB\\DIR\\FILE.txt", "Sub/Dir/File.TXT"},
      {"sub\\dir/file.txt", "Sub/Dir/File.TXT"},
      {"DATA\\\\USER.LST", "data/user.lst"},  // doubled separators
      {"DATA//USER.LST", "data/user.lst"},
      {"DATA\\/USER.LST", "data/user.lst"},
      {".\\DATA\\USER.LST", "./data/user.lst"},
      // Parts that match nothing stay as written.
      {"DATA\\NOPE.LST", "data/NOPE.LST"},
      {"MISSING\\USER.LST", "MISSING/USER.LST"},
      {"Missing", "Missing"},
      // Absolute paths, with either separator.
      {dir_ + "/DATA/USER.LST", dir_ + "/data/user.lst"},
      {"\\TMP\\" + fs::path(dir_).filename().string() + "\\Data\\User.lst",
       dir_ + "/data/user.lst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_path);
    EXPECT_EQ(c.expected, find_path(c.dos_path));
  }
}

TEST_F(FindPathTest, PrefersTheExactNameOverACaseVariant) {
  make_file("Config.dat");
  make_file("CONFIG.DAT");
  make_file("DATA/user.lst");
  make_file("data/user.lst");
  make_file("data/USER.LST");
  struct Case {
    std::string dos_path;
    std::string expected;
  };
  const Case cases[] = {
      {"Config.dat", "Config.dat"},
      {"CONFIG.DAT", "CONFIG.DAT"},
      {"DATA\\user.lst", "DATA/user.lst"},
      {"data\\user.lst", "data/user.lst"},
      {"data\\USER.LST", "data/USER.LST"},
      // No exact name: the first match in byte order.
      {"config.dat", "CONFIG.DAT"},
      {"Data\\User.Lst", "DATA/user.lst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_path);
    EXPECT_EQ(c.expected, find_path(c.dos_path));
  }
}

}  // namespace
}  // namespace platform
