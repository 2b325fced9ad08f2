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

TEST(EqualAsCp437Text, MatchesTheCharactersInUtf8InEitherCase) {
  struct Case {
    std::string host_name;  // UTF-8
    std::string cp437_name;
    bool equal;
  };
  const Case cases[] = {
      {"", "", true},
      {"M\u00DCLL", "M\x9ALL", true},  // MÜLL
      {"m\u00FCll", "M\x9ALL", true},  // müll
      {"M\u00DCLL", "m\x81ll", true},  // ü in CP437
      {"\u00C7a\u00E9",
       "\x80"
       "A\x90",
       true},                              // Ça é as ça É
      {"\u03A3\u03C6", "\xE5\xE8", true},  // Σφ as σΦ
      {"\u00DF", "\xE1", true},            // ß has no capital
      {"\u2261", "\xF0", true},            // not a letter: as it is
      {"SS", "\xE1", false},
      {"MUELL", "M\x9ALL", false},
      {"M\x9ALL", "M\x9ALL", false},  // the raw byte is no UTF-8
      {"M\u00DCL", "M\x9ALL", false},
      {"M\u00DCLLS", "M\x9ALL", false},
      {"M\xC3", "M\x9A", false},  // cut inside the character
      {"\u00FF", "\x98", true},   // ÿ: its capital is not one step away
      {"\u0178", "\x98", false},
      {"\u00F7", "\xF6", true},   // ÷ is no letter
      {"\u00D7", "\xF6", false},  // nor is ×, 0x20 below it
      {"DATA", "data", true},
      {"DATA", "date", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host_name + " vs " + c.cp437_name);
    EXPECT_EQ(c.equal, equal_as_cp437_text(c.host_name, c.cp437_name));
  }
}

// What ends the search for a drive at a folder named as a name's first
// (see host_path): the entries find_path() takes for a part.
TEST(MatchesPart, TakesWhatFindPathTakes) {
  struct Case {
    std::string entry;
    std::string part;
    NameEncoding encoding;
    bool matches;
  };
  const Case cases[] = {
      {"BBS", "BBS", NameEncoding::kHost, true},
      {"bbs", "BBS", NameEncoding::kHost, true},
      {"Bbs", "bBS", NameEncoding::kCp437, true},
      {"BBS2", "BBS", NameEncoding::kHost, false},
      {"BB", "BBS", NameEncoding::kCp437, false},
      {"M\x9ALL", "M\x9ALL", NameEncoding::kHost, true},   // its bytes
      {"m\x9All", "M\x9ALL", NameEncoding::kCp437, true},  // ASCII folded
      {"M\u00DCLL", "M\x9ALL", NameEncoding::kCp437, true},
      {"m\u00FCll", "M\x9ALL", NameEncoding::kCp437, true},
      {"M\u00DCLL", "M\x9ALL", NameEncoding::kHost, false},  // a typed name
      {"MUELL", "M\x9ALL", NameEncoding::kCp437, false},
      {"M\u00DCLL", "M\u00FCLL", NameEncoding::kHost, false},  // ASCII only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry + " for " + c.part);
    EXPECT_EQ(c.matches, matches_part(c.entry, c.part, c.encoding));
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

TEST_F(FindPathTest, FindsACp437PartAsItsBytesElseAsItsCharacters) {
  make_file("raw/M\x9ALL/USER.LST");
  make_file("text/M\u00DCLL/USER.LST");
  make_file("both/M\x9ALL/USER.LST");
  make_file("both/M\u00DCLL/USER.LST");
  make_file("small/daten/m\u00FCll/user.lst");
  make_file("small/daten/m\x9All/user.lst");
  make_file("lower/m\x81ll");
  make_file("other/M\u00DCLL/USER.LST");
  make_file("other/m\u00FCll/USER.LST");
  struct Case {
    std::string dos_path;
    std::string expected;
  };
  const Case cases[] = {
      {"RAW\\M\x9ALL\\USER.LST", "raw/M\x9ALL/USER.LST"},
      {"TEXT\\M\x9ALL\\USER.LST", "text/M\u00DCLL/USER.LST"},
      {"BOTH\\M\x9ALL\\USER.LST", "both/M\x9ALL/USER.LST"},
      // The bytes in any ASCII case come before the characters.
      {"SMALL\\DATEN\\M\x9ALL\\USER.LST", "small/daten/m\x9All/user.lst"},
      {"TEXT\\m\x81ll\\user.lst", "text/M\u00DCLL/USER.LST"},
      {"LOWER\\M\x81LL", "lower/m\x81ll"},
      // The characters' exact name, else the first match in byte order.
      {"OTHER\\m\x81ll\\USER.LST", "other/m\u00FCll/USER.LST"},
      {"OTHER\\M\x9All\\USER.LST", "other/M\u00DCLL/USER.LST"},
      {"TEXT\\M\x9ALL\\NONE.LST", "text/M\u00DCLL/NONE.LST"},
      {"TEXT\\M\x99LL\\USER.LST", "text/M\x99LL/USER.LST"},  // Ö
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_path);
    EXPECT_EQ(c.expected, find_path(c.dos_path, NameEncoding::kCp437));
  }
}

TEST_F(FindPathTest, FindsAHostNameOnlyAsItsBytes) {
  make_file("text/M\u00DCLL/USER.LST");
  EXPECT_EQ("text/M\x9ALL/USER.LST",
            find_path("TEXT\\M\x9ALL\\USER.LST", NameEncoding::kHost));
  EXPECT_EQ("text/M\u00DCLL/USER.LST",
            find_path("text\\M\u00DCLL\\user.lst", NameEncoding::kHost));
}

}  // namespace
}  // namespace platform
