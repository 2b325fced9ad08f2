// Finding DOS-style names on a case-sensitive file system, in a real
// temporary directory.
#include "platform/path_lookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

// A fresh directory under /tmp that is the current directory while the test
// runs; removed, with the old current directory restored, at the end.
class FindPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vavuveve-path-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    dir_ = pattern;
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) {
      fs::current_path(old_cwd_);
      fs::remove_all(dir_);
    }
  }

  static void make_file(const std::string& path) {
    if (fs::path(path).has_parent_path()) {
      fs::create_directories(fs::path(path).parent_path());
    }
    std::ofstream(path, std::ios::binary) << path;
  }

  std::string dir_;
  fs::path old_cwd_;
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
