// The DOS name rules over a made-up file system: where a drive letter is
// placed, and what a name without one becomes.
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform {
namespace {

// Files and folders by their exact host paths; names are found as written
// (letter case is the host's business, tested with the host's platform).
class MadeUpNames : public HostNames {
 public:
  std::set<std::string> files;
  std::set<std::string> folders;
  std::string current = "/srv/dos/c/BBS";
  std::map<std::string, std::string> variables;
  // Every path is_file() and is_folder() were asked about, in turn.
  mutable std::vector<std::string> asked;

  std::string find(std::string_view path) const override {
    std::string found(path);
    for (char& c : found) {
      if (c == '\\') {
        c = '/';
      }
    }
    return found;
  }
  bool finds_as(std::string_view entry, std::string_view part) const override {
    return equal_ignoring_ascii_case(entry, part);
  }
  bool is_file(const std::string& path) const override {
    asked.push_back(path);
    return files.count(path) > 0;
  }
  bool is_folder(const std::string& path) const override {
    asked.push_back(path);
    return folders.count(path) > 0;
  }
  // The host's own drives (upper case).
  std::set<char> drives;
  bool has_drive(char letter) const override {
    return drives.count(letter) > 0;
  }
  std::string current_folder() const override { return current; }
  std::optional<std::string> environment(
      const std::string& name) const override {
    const auto found = variables.find(name);
    if (found == variables.end()) {
      return std::nullopt;
    }
    return found->second;
  }
};

TEST(FolderAndParents, RunFromTheFolderToItsRoot) {
  using List = std::vector<std::string>;
  // The outer parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((List{"/srv/dos/c", "/srv/dos", "/srv", "/"}),
            folder_and_parents("/srv/dos/c"));
  EXPECT_EQ((List{"/"}), folder_and_parents("/"));
  // Either separator is understood. The root keeps its own, "Z:\", since "Z:" alone would mean the
  // current folder on that drive.
  EXPECT_EQ((List{"Z:\\tmp\\board", "Z:\\tmp", "Z:\\"}),
            folder_and_parents("Z:\\tmp\\board"));
  EXPECT_EQ(List{}, folder_and_parents(""));
}

TEST(DriveVariable, NamesTheLetterInUpperCase) {
  EXPECT_EQ("VAVUVEVE_DRIVE_C", drive_variable('c'));
  EXPECT_EQ("VAVUVEVE_DRIVE_D", drive_variable('D'));
}

TEST(HostPath, PlacesADriveLetterByVariableAsWrittenOrByAncestor) {
  struct Case {
    const char* how;
    std::string dos_name;
    Needs needs;
    std::map<std::string, std::string> variables;
    std::string expected;
  };
  // The drive's variable comes first, then the current folder and its parents, then the path as
  // written. The letter plays no part in the search of the parents, so D:\BBS can end up under
  // /srv/dos/c. A ".." with nothing left above it is dropped, so the result stays below the folder
  // that the variable names. A name without a separator after the colon loses its drive and
  // becomes relative.
  const Case cases[] = {
      {"found under a parent of the current folder",
       "C:\\BBS\\DATA\\USER.LST",
       Needs::kFile,
       {},
       "/srv/dos/c/BBS/DATA/USER.LST"},
      {"lower-case drive and slashes",
       "c:/bbs/data/USER.LST",
       Needs::kFile,
       {},
       "/srv/dos/c/bbs/data/USER.LST"},
      {"the variable wins",
       "C:\\BBS\\DATA\\USER.LST",
       Needs::kFile,
       {{"VAVUVEVE_DRIVE_C", "/mnt/c"}},
       "/mnt/c/BBS/DATA/USER.LST"},
      {"the variable with a trailing separator",
       "c:\\BBS\\DATA\\USER.LST",
       Needs::kFile,
       {{"VAVUVEVE_DRIVE_C", "/mnt/c/"}},
       "/mnt/c/BBS/DATA/USER.LST"},
      {"another drive's variable is not used",
       "D:\\BBS\\DATA\\USER.LST",
       Needs::kFile,
       {{"VAVUVEVE_DRIVE_C", "/mnt/c"}},
       "/srv/dos/c/BBS/DATA/USER.LST"},
      {"nothing fits: the path as written",
       "C:\\GONE\\USER.LST",
       Needs::kFile,
       {},
       "C:/GONE/USER.LST"},
      {"no separator after the colon: the current folder's",
       "C:DATA\\USER.LST",
       Needs::kFile,
       {},
       "DATA/USER.LST"},
      {"a report: its folder is enough",
       "C:\\BBS\\GFILES\\STATS.ANS",
       Needs::kFolder,
       {},
       "/srv/dos/c/BBS/GFILES/STATS.ANS"},
      {"a report at the drive's root is not put in a folder by guess",
       "C:\\STATS.ANS",
       Needs::kFolder,
       {},
       "C:/STATS.ANS"},
      {"a report at the drive's root, placed by the variable",
       "C:\\STATS.ANS",
       Needs::kFolder,
       {{"VAVUVEVE_DRIVE_C", "/mnt/c"}},
       "/mnt/c/STATS.ANS"},
      {"a folder to enter, found under a parent",
       "C:\\BBS\\GFILES",
       Needs::kFolderItself,
       {},
       "/srv/dos/c/BBS/GFILES"},
      {"a folder to enter at the drive's root, found under a parent",
       "c:\\BBS",
       Needs::kFolderItself,
       {},
       "/srv/dos/c/BBS"},
      {"a folder to enter, placed by the variable",
       "C:\\GFILES",
       Needs::kFolderItself,
       {{"VAVUVEVE_DRIVE_C", "/mnt/c"}},
       "/mnt/c/GFILES"},
      {"\"..\" at the drive's root stays there",
       "C:\\..\\..\\BBS\\DATA\\USER.LST",
       Needs::kFile,
       {{"VAVUVEVE_DRIVE_C", "/mnt/c"}},
       "/mnt/c/BBS/DATA/USER.LST"},
      {"\"..\" and \".\" below the root",
       "C:\\BBS\\.\\GFILES\\..\\DATA\\USER.LST",
       Needs::kFile,
       {},
       "/srv/dos/c/BBS/DATA/USER.LST"},
      {"no drive: only found",
       "DATA\\USER.LST",
       Needs::kFile,
       {},
       "DATA/USER.LST"},
      {"a one-letter folder is no drive",
       "C\\USER.LST",
       Needs::kFile,
       {},
       "C/USER.LST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    MadeUpNames names;
    // The lower-case path needs an entry of its own, because these names are matched exactly.
    names.files = {"/srv/dos/c/BBS/DATA/USER.LST",
                   "/srv/dos/c/bbs/data/USER.LST", "/mnt/c/BBS/DATA/USER.LST"};
    // "/" and the current folder both exist, so a report at the drive's root would fit in either
    // one; the expected "C:/STATS.ANS" shows that neither is taken. A folder to enter is
    // different: it must exist itself, so C:\BBS can be searched for and is found under
    // /srv/dos/c.
    names.folders = {"/srv/dos/c/BBS/GFILES", "/srv/dos/c/BBS", "/"};
    names.variables = c.variables;
    EXPECT_EQ(c.expected, host_path(c.dos_name, c.needs, names).path);
  }
}

TEST(HostPath, NamesTheDriveVariableOnlyWhenItPlacedTheName) {
  struct Case {
    const char* how;
    std::string dos_name;
    HostPath expected;
  };
  // The expected fields are the path, the variable's name and its value. The last two stay empty
  // when the name was placed in any other way, even though the variable for drive C is set in
  // every case.
  const Case cases[] = {
      {"the drive's variable",
       "c:\\BBS\\NODATA\\USER.LST",
       {"/mnt/c/BBS/NODATA/USER.LST", "VAVUVEVE_DRIVE_C", "/mnt/c"}},
      {"a report's folder",
       "C:\\GFILES\\STATS.ANS",
       {"/mnt/c/GFILES/STATS.ANS", "VAVUVEVE_DRIVE_C", "/mnt/c"}},
      {"another drive, found by parent folder",
       "D:\\BBS\\DATA\\USER.LST",
       {"/srv/dos/c/BBS/DATA/USER.LST", "", ""}},
      {"no drive", "DATA\\USER.LST", {"DATA/USER.LST", "", ""}},
      {"no separator after the colon",
       "C:DATA\\USER.LST",
       {"DATA/USER.LST", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    MadeUpNames names;
    // Nothing under /mnt/c is listed, so the variable has to place a name without the file being
    // there.
    names.files = {"/srv/dos/c/BBS/DATA/USER.LST"};
    names.variables = {{"VAVUVEVE_DRIVE_C", "/mnt/c"}};
    const HostPath placed = host_path(c.dos_name, Needs::kFile, names);
    EXPECT_EQ(c.expected.path, placed.path);
    EXPECT_EQ(c.expected.variable, placed.variable);
    EXPECT_EQ(c.expected.value, placed.value);
  }
}

// Run from a folder not named as the name's first folder, the search goes up
// to the root, and the path as written comes last.
TEST(HostPath, TheBoardsOwnFoldersWinOverThePathAsWritten) {
  MadeUpNames names;
  names.current = "/srv/dos/c/DOORS";
  names.files = {"C:/BBS/DATA/USER.LST", "/srv/dos/c/BBS/DATA/USER.LST"};
  EXPECT_EQ("/srv/dos/c/BBS/DATA/USER.LST",
            host_path("C:\\BBS\\DATA\\USER.LST", Needs::kFile, names).path);
  // Where no folder of the board's holds it, the path as written does.
  names.files = {"C:/BBS/DATA/USER.LST"};
  const HostPath as_written =
      host_path("C:\\BBS\\DATA\\USER.LST", Needs::kFile, names);
  EXPECT_EQ("C:/BBS/DATA/USER.LST", as_written.path);
  EXPECT_EQ("", as_written.farthest_tried);
}

// A name's drive is looked for in the current folder and its parents, and
// when one of them is named as the name's first folder (BBS in
// C:\BBS\DATA\USER.LST), in none above that folder's parent: the board's
// own drive. So an emulator's board whose data folder is missing never
// reads a board higher up, nor the host's own C:\BBS.
TEST(HostPath, TheSearchEndsAtTheParentOfTheNearestFolderNamedAsTheFirst) {
  struct Case {
    const char* how;
    std::string current;
    std::string dos_name;
    Needs needs;
    std::set<std::string> files;
    std::set<std::string> folders;
    std::string path;
    std::string farthest_tried;
    // Every place looked at, in turn (a file's path as written is taken
    // without a look, its open telling).
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"Windows: the emulator's board without its DATA, the host's below C:",
       "C:\\EMU\\C\\BBS",
       "C:\\BBS\\DATA\\USER.LST",
       Needs::kFile,
       {"C:/BBS/DATA/USER.LST"},
       {},
       "C:/EMU/C/BBS/BBS/DATA/USER.LST",
       "C:/EMU/C/BBS/DATA/USER.LST",
       {"C:/EMU/C/BBS/BBS/DATA/USER.LST", "C:/EMU/C/BBS/DATA/USER.LST"}},
      {"Windows: the emulator's board with its DATA",
       "C:\\EMU\\C\\BBS",
       "C:\\BBS\\DATA\\USER.LST",
       Needs::kFile,
       {"C:/BBS/DATA/USER.LST", "C:/EMU/C/BBS/DATA/USER.LST"},
       {},
       "C:/EMU/C/BBS/DATA/USER.LST",
       "",
       {"C:/EMU/C/BBS/BBS/DATA/USER.LST", "C:/EMU/C/BBS/DATA/USER.LST"}},
      {"POSIX: boards at /srv/BBS and /BBS and a folder named C:",
       "/srv/dos/c/BBS",
       "C:\\BBS\\DATA\\USER.LST",
       Needs::kFile,
       {"/srv/BBS/DATA/USER.LST", "/BBS/DATA/USER.LST", "C:/BBS/DATA/USER.LST"},
       {},
       "/srv/dos/c/BBS/BBS/DATA/USER.LST",
       "/srv/dos/c/BBS/DATA/USER.LST",
       {"/srv/dos/c/BBS/BBS/DATA/USER.LST", "/srv/dos/c/BBS/DATA/USER.LST"}},
      {"the folder in another letter case than the name",
       "/srv/dos/c/bbs",
       "c:\\Bbs\\data\\user.lst",
       Needs::kFile,
       {"/srv/Bbs/data/user.lst"},
       {},
       "/srv/dos/c/bbs/Bbs/data/user.lst",
       "/srv/dos/c/Bbs/data/user.lst",
       {"/srv/dos/c/bbs/Bbs/data/user.lst", "/srv/dos/c/Bbs/data/user.lst"}},
      {"the folder two above the current one",
       "/srv/dos/c/BBS/GFILES/NEW",
       "C:\\BBS\\DATA\\USER.LST",
       Needs::kFile,
       {"/srv/BBS/DATA/USER.LST"},
       {},
       "/srv/dos/c/BBS/GFILES/NEW/BBS/DATA/USER.LST",
       "/srv/dos/c/BBS/DATA/USER.LST",
       {"/srv/dos/c/BBS/GFILES/NEW/BBS/DATA/USER.LST",
        "/srv/dos/c/BBS/GFILES/BBS/DATA/USER.LST",
        "/srv/dos/c/BBS/BBS/DATA/USER.LST", "/srv/dos/c/BBS/DATA/USER.LST"}},
      {"the folder one above, the list found in the current one",
       "/srv/dos/c/BBS/DATA",
       "C:\\BBS\\DATA\\USER.LST",
       Needs::kFile,
       {"/srv/dos/c/BBS/DATA/BBS/DATA/USER.LST",
        "/srv/dos/c/BBS/DATA/USER.LST"},
       {},
       "/srv/dos/c/BBS/DATA/BBS/DATA/USER.LST",
       "",
       {"/srv/dos/c/BBS/DATA/BBS/DATA/USER.LST"}},
      {"the folder just below the root: the root is the drive",
       "/BBS/GFILES",
       "C:\\BBS\\DATA\\USER.LST",
       Needs::kFile,
       {"/BBS/DATA/USER.LST"},
       {},
       "/BBS/DATA/USER.LST",
       "",
       {"/BBS/GFILES/BBS/DATA/USER.LST", "/BBS/BBS/DATA/USER.LST",
        "/BBS/DATA/USER.LST"}},
      {"two folders named so: the nearest counts",
       "/srv/BBS/dos/c/BBS",
       "C:\\BBS\\DATA\\USER.LST",
       Needs::kFile,
       {"/srv/BBS/DATA/USER.LST"},
       {},
       "/srv/BBS/dos/c/BBS/BBS/DATA/USER.LST",
       "/srv/BBS/dos/c/BBS/DATA/USER.LST",
       {"/srv/BBS/dos/c/BBS/BBS/DATA/USER.LST",
        "/srv/BBS/dos/c/BBS/DATA/USER.LST"}},
      {"\"..\" taken first: the first folder is what is left",
       "/srv/dos/c/BBS",
       "C:\\..\\BBS\\.\\DATA\\USER.LST",
       Needs::kFile,
       {"/srv/BBS/DATA/USER.LST"},
       {},
       "/srv/dos/c/BBS/BBS/DATA/USER.LST",
       "/srv/dos/c/BBS/DATA/USER.LST",
       {"/srv/dos/c/BBS/BBS/DATA/USER.LST", "/srv/dos/c/BBS/DATA/USER.LST"}},
      {"a report's folder",
       "/srv/dos/c/BBS",
       "C:\\BBS\\GFILES\\STATS.ANS",
       Needs::kFolder,
       {},
       {"/srv/BBS/GFILES", "C:/BBS/GFILES"},
       "/srv/dos/c/BBS/BBS/GFILES/STATS.ANS",
       "/srv/dos/c/BBS/GFILES/STATS.ANS",
       {"/srv/dos/c/BBS/BBS/GFILES", "/srv/dos/c/BBS/GFILES"}},
      {"a folder to enter",
       "/srv/dos/c/BBS",
       "C:\\BBS\\GFILES",
       Needs::kFolderItself,
       {},
       {"/srv/BBS/GFILES", "C:/BBS/GFILES"},
       "/srv/dos/c/BBS/BBS/GFILES",
       "/srv/dos/c/BBS/GFILES",
       {"/srv/dos/c/BBS/BBS/GFILES", "/srv/dos/c/BBS/GFILES"}},
      {"a folder to enter, found",
       "/srv/dos/c/BBS",
       "C:\\BBS\\GFILES",
       Needs::kFolderItself,
       {},
       {"/srv/dos/c/BBS/GFILES", "/srv/BBS/GFILES"},
       "/srv/dos/c/BBS/GFILES",
       "",
       {"/srv/dos/c/BBS/BBS/GFILES", "/srv/dos/c/BBS/GFILES"}},
      // No folder of the run is named so: the old order, up to the root and
      // then the path as written.
      {"only a name that begins so",
       "/srv/dos/c/BBS2",
       "C:\\BBS\\DATA\\USER.LST",
       Needs::kFile,
       {"/srv/BBS/DATA/USER.LST"},
       {},
       "/srv/BBS/DATA/USER.LST",
       "",
       {"/srv/dos/c/BBS2/BBS/DATA/USER.LST", "/srv/dos/c/BBS/DATA/USER.LST",
        "/srv/dos/BBS/DATA/USER.LST", "/srv/BBS/DATA/USER.LST"}},
      {"nothing in the run's folders: the path as written",
       "/srv/dos/c/DOORS",
       "C:\\BBS\\DATA\\USER.LST",
       Needs::kFile,
       {"C:/BBS/DATA/USER.LST"},
       {},
       "C:/BBS/DATA/USER.LST",
       "",
       {"/srv/dos/c/DOORS/BBS/DATA/USER.LST", "/srv/dos/c/BBS/DATA/USER.LST",
        "/srv/dos/BBS/DATA/USER.LST", "/srv/BBS/DATA/USER.LST",
        "/BBS/DATA/USER.LST"}},
      {"a name without a first folder keeps the old order",
       "/srv/dos/c/BBS",
       "C:\\BBS",
       Needs::kFolderItself,
       {},
       {"/srv/BBS"},
       "/srv/BBS",
       "",
       {"/srv/dos/c/BBS/BBS", "/srv/dos/c/BBS", "/srv/dos/BBS", "/srv/BBS"}},
      {"nor does a file at the drive's root",
       "/srv/dos/c/BBS",
       "C:\\BBS.LST",
       Needs::kFile,
       {"/srv/BBS.LST"},
       {},
       "/srv/BBS.LST",
       "",
       {"/srv/dos/c/BBS/BBS.LST", "/srv/dos/c/BBS.LST", "/srv/dos/BBS.LST",
        "/srv/BBS.LST"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    MadeUpNames names;
    names.current = c.current;
    names.files = c.files;
    names.folders = c.folders;
    const HostPath placed = host_path(c.dos_name, c.needs, names);
    EXPECT_EQ(c.path, placed.path);
    EXPECT_EQ(c.farthest_tried, placed.farthest_tried);
    EXPECT_EQ("", placed.variable);
    EXPECT_EQ("", placed.problem);
    EXPECT_EQ(c.asked, names.asked);
  }
}

// The variable is not second-guessed: it places the name wherever the run
// is, and the reason names it rather than the run's folders.
TEST(HostPath, TheVariableWinsOverAFolderNamedAsTheFirst) {
  MadeUpNames names;
  names.files = {"/srv/dos/c/BBS/DATA/USER.LST"};
  names.variables = {{"VAVUVEVE_DRIVE_C", "/mnt/c"}};
  const HostPath placed =
      host_path("C:\\BBS\\DATA\\USER.LST", Needs::kFile, names);
  EXPECT_EQ("/mnt/c/BBS/DATA/USER.LST", placed.path);
  EXPECT_EQ("VAVUVEVE_DRIVE_C", placed.variable);
  EXPECT_EQ("", placed.farthest_tried);
}

// A report directly at the drive's root has no first folder: refused as
// before where nothing places the drive, from a folder named BBS too.
TEST(HostPath, AReportAtTheDrivesRootKeepsItsRules) {
  MadeUpNames names;
  names.folders = {"/srv/dos/c/BBS", "/srv/dos/c", "/"};
  const HostPath refused = host_path("C:\\BBS.ANS", Needs::kFolder, names);
  EXPECT_EQ("C:/BBS.ANS", refused.path);
  EXPECT_EQ("", refused.farthest_tried);
  EXPECT_EQ(
      "no folder stands for drive C: (set VAVUVEVE_DRIVE_C to the host folder "
      "that does)",
      refused.problem);
}

TEST(HostPath, AReportAtAnUnplacedDrivesRootIsRefusedNamingTheVariable) {
  MadeUpNames names;
  names.folders = {"/srv/dos/c/BBS", "/"};
  // Both listed folders could take the file, but nothing ties either to drive D. The letter is
  // given in lower case and has to appear in upper case in the message and in the variable's name.
  const HostPath refused = host_path("d:\\DRIVED.ANS", Needs::kFolder, names);
  EXPECT_EQ(
      "no folder stands for drive D: (set VAVUVEVE_DRIVE_D to the host folder "
      "that does)",
      refused.problem);
  // A folder named like the drive places it, and so does the variable.
  names.folders.insert("D:/");
  // The entry is "D:/" with its slash, the root of the path as written, so that path now has an
  // existing folder.
  EXPECT_EQ("", host_path("D:\\DRIVED.ANS", Needs::kFolder, names).problem);
  names.folders.erase("D:/");
  names.variables = {{"VAVUVEVE_DRIVE_D", "/mnt/d"}};
  // /mnt/d is not among the folders: setting the variable is enough.
  EXPECT_EQ("", host_path("D:\\DRIVED.ANS", Needs::kFolder, names).problem);
  // Below the root the board's folders are searched as for any name.
  names.variables.clear();
  names.folders.insert("/srv/dos/c/BBS/GFILES");
  // The GFILES part ties the name to a folder: the search finds /srv/dos/c/BBS/GFILES from the
  // current folder, with no variable set.
  EXPECT_EQ("", host_path("D:\\GFILES\\X.ANS", Needs::kFolder, names).problem);
}

// What nothing the sysop set placed carries the drive's variable, for the
// reason line to name: the path as written where the host has no such drive,
// and a search that ended at a board's drive; not a drive the host has, nor
// a name the variable or the run's folders placed.
TEST(HostPath, ADriveNothingPlacedNamesItsVariable) {
  MadeUpNames names;
  names.folders = {"/srv/dos/c/BBS", "/srv/dos/c/BBS/DATA"};
  struct Case {
    const char* name;
    Needs needs;
    std::set<char> drives;
    std::string unset_variable;
  };
  const Case cases[] = {
      {"Q:\\NONE\\H.JSN", Needs::kFolder, {}, "VAVUVEVE_DRIVE_Q"},
      {"q:\\NONE\\H.JSN", Needs::kFolder, {}, "VAVUVEVE_DRIVE_Q"},
      {"C:\\SYSOP", Needs::kFolderItself, {}, "VAVUVEVE_DRIVE_C"},
      {"Q:\\NONE\\H.JSN", Needs::kFolder, {'Q'}, ""},
      {"C:\\SYSOP", Needs::kFolderItself, {'C'}, ""},
      {"C:\\BBS\\NONE\\X", Needs::kFile, {}, "VAVUVEVE_DRIVE_C"},
      {"C:\\BBS\\NONE\\X", Needs::kFile, {'C'}, "VAVUVEVE_DRIVE_C"},
      {"C:\\BBS\\DATA\\X", Needs::kFolder, {}, ""},
      {"C:\\DATA\\X", Needs::kFolder, {}, ""},
      {"DATA\\X", Needs::kFolder, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    names.drives = c.drives;
    EXPECT_EQ(c.unset_variable,
              host_path(c.name, c.needs, names).unset_variable);
  }
  names.variables = {{"VAVUVEVE_DRIVE_Q", "/mnt/q"}};
  EXPECT_EQ("",
            host_path("Q:\\NONE\\H.JSN", Needs::kFolder, names).unset_variable);
}

TEST(HostPath, TheNearestParentWins) {
  MadeUpNames names;
  names.current = "/srv/dos/c/BBS/DATA";
  // All three files fit C:\DATA\USER.LST: the last one from the current folder, the first from its
  // parent BBS, and /srv/DATA from three levels further up. The search has to stop at the current
  // folder.
  names.files = {"/srv/dos/c/BBS/DATA/USER.LST", "/srv/DATA/USER.LST",
                 "/srv/dos/c/BBS/DATA/DATA/USER.LST"};
  EXPECT_EQ("/srv/dos/c/BBS/DATA/DATA/USER.LST",
            host_path("C:\\DATA\\USER.LST", Needs::kFile, names).path);
}

}  // namespace
}  // namespace platform
