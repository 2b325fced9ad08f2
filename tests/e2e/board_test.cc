// The binary on boards laid out as sysops have them: drive letters in
// Config.dat, DOS report names, look-alike names, the command line, and the
// habits of a program run from a terminal or a nightly job.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bbs_builder.h"
#include "e2e/e2e_support.h"

namespace e2e {
namespace {

using bbs_builder::User;

const std::string kUserCounted =
    "Number of Users: \x03"
    "51";

// Config.dat in `board`, naming `data_directory`; the user list at
// `user_list`, both below `dir`.
// `text` without the sequences that show and hide the cursor, which Wine's
// console puts around each write it passes on to a pseudo-terminal.
std::string without_cursor_switches(std::string text) {
  for (const std::string sequence : {"\x1b[?25h", "\x1b[?25l"}) {
    for (std::size_t at = text.find(sequence); at != std::string::npos;
         at = text.find(sequence, at)) {
      text.erase(at, sequence.size());
    }
  }
  return text;
}

void write_board(const TempDir& dir, const std::string& board,
                 const std::string& data_directory,
                 const std::string& user_list) {
  dir.write(board + "/Config.dat",
            bbs_builder::config_record(data_directory, "Drive BBS"));
  dir.write(user_list, three_users());
}

// A run that found no user list: it fails, and both the message and the
// reason line show the list's path as formed from Config.dat, the reason
// line quoted as `quoted`.
void expect_no_user_list(const RunResult& result,
                         const std::string& path_as_formed,
                         const std::string& quoted) {
  EXPECT_EQ(1, result.exit_status);
  EXPECT_EQ(console_text(kBanner + "  Error: could not open user list " +
                         path_as_formed + ".\n"),
            result.console);
  EXPECT_EQ(0u, result.errors.find("VAVUveve: " + quoted + ": "))
      << result.errors;
}

TEST(DriveLetters, AreFoundByVariableOrByParentFolder) {
  struct Case {
    const char* how;
    std::string data_directory;
    std::string user_list;  // below the test's folder
    std::string board;      // the folder the program runs in
    std::string drive_c;    // below the test's folder; empty: unset
  };
  const Case cases[] = {
      {"a parent folder stands for C:", "C:\\BBS\\DATA\\",
       "srv/c/BBS/DATA/USER.LST", "srv/c/BBS", ""},
      {"the current folder stands for C:", "C:\\DATA\\",
       "srv/c/BBS/DATA/USER.LST", "srv/c/BBS", ""},
      {"lower case, slashes, folders in another case", "c:/bbs/data/",
       "srv/c/BBS/Data/user.lst", "srv/c/BBS", ""},
      {"the variable names the drive", "C:\\WWW\\DATA\\",
       "mnt/dos/WWW/DATA/USER.LST", "board", "mnt/dos"},
      {"no separator after the colon: the current folder's", "C:DATA\\",
       "board/DATA/USER.LST", "board", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    write_board(dir, c.board, c.data_directory, c.user_list);
    RunOptions options;
    if (!c.drive_c.empty()) {
      options.environment = {{"VAVUVEVE_DRIVE_C", dir / c.drive_c}};
    }
    const RunResult result = run_app(dir / c.board, {"STATS.ANS"}, options);
    EXPECT_EQ(0, result.exit_status);
    EXPECT_EQ(console_text(kBanner + progress_lines(0, 2, 2)), result.console);
    EXPECT_EQ("", result.errors);
    EXPECT_NE(std::string::npos,
              dir.read(c.board + "/STATS.ANS").find(kUserCounted));
  }
}

const std::string kThreeUsersCounted =
    "Number of Users: \x03"
    "53";

// An emulator's board and a board on the host's own drive C: (on POSIX a
// folder named "C:" beside the emulator's board; for the Windows build the
// Wine prefix's drive), whose Config.dat both name C:\BBS-like folders: each
// run reads its own list, the board's own folders coming first.
TEST(DriveLetters, AnEmulatorsBoardAndAHostBoardEachReadTheirOwn) {
  const char* prefix = std::getenv("WINEPREFIX");
  const std::string unique = "VV" + std::to_string(getpid());
  TempDir dir;
  const std::string emulated = "DOSC/" + unique;
  const std::string host_drive = app_is_windows() && prefix != nullptr
                                     ? std::string(prefix) + "/drive_c"
                                     : dir / (emulated + "/C:");
  const std::string data = "C:\\" + unique + "\\DATA\\";
  write_board(dir, emulated, data, emulated + "/DATA/USER.LST");
  const std::string host_board = host_drive + "/" + unique;
  testing_support::write_file(host_board + "/Config.dat",
                              bbs_builder::config_record(data, "Host BBS"));
  testing_support::write_file(host_board + "/DATA/USER.LST",
                              bbs_builder::user_list(std::vector<User>(5)));
  const RunResult emulator = run_app(dir / emulated, {"STATS.ANS"});
  const RunResult host = run_app(host_board, {"STATS.ANS"});
  const std::string host_report = read_file(host_board + "/STATS.ANS");
  std::filesystem::remove_all(host_board);
  EXPECT_EQ(0, emulator.exit_status) << emulator.errors;
  EXPECT_NE(std::string::npos,
            dir.read(emulated + "/STATS.ANS").find(kUserCounted));
  EXPECT_EQ(0, host.exit_status) << host.errors;
  EXPECT_NE(std::string::npos, host_report.find(kThreeUsersCounted));
}

// ".." stops at a drive's root: the run reads the drive's DATA, never the
// decoy of three users above the drive's folder.
TEST(DriveLetters, DotDotAtTheDrivesRootStaysThere) {
  TempDir dir;
  write_board(dir, "c/BBS", "C:\\..\\DATA\\", "c/DATA/USER.LST");
  dir.write("DATA/USER.LST", bbs_builder::user_list(std::vector<User>(5)));
  RunOptions options;
  options.environment = {{"VAVUVEVE_DRIVE_C", dir / "c"}};
  const RunResult result = run_app(dir / "c/BBS", {"STATS.ANS"}, options);
  EXPECT_EQ(0, result.exit_status) << result.errors;
  EXPECT_NE(std::string::npos, dir.read("c/BBS/STATS.ANS").find(kUserCounted));
}

TEST(DriveLetters, AReportAtTheRootOfAnUnplacedDriveIsRefused) {
  TempDir dir;
  write_board(dir, ".", "DATA\\", "DATA/USER.LST");
  const auto before = dir.snapshot();
  const RunResult refused = run_app(dir.path(), {"Q:\\DRIVEQ.ANS"});
  EXPECT_EQ(1, refused.exit_status);
  EXPECT_EQ(
      console_text(kBanner +
                   "  Error: could not open output file Q:\\DRIVEQ.ANS.\n"),
      refused.console);
  EXPECT_EQ(
      console_text("VAVUveve: " +
                   posix_or_windows("'Q:\\DRIVEQ.ANS'", "Q:\\DRIVEQ.ANS") +
                   ": no folder stands for drive Q: (set "
                   "VAVUVEVE_DRIVE_Q to the host folder that does)\n"),
      refused.errors);
  EXPECT_EQ(before, dir.snapshot());

  RunOptions placed;
  placed.environment = {{"VAVUVEVE_DRIVE_Q", dir / "q"}};
  dir.make_dir("q");
  EXPECT_EQ(0, run_app(dir.path(), {"q:\\DRIVEQ.ANS"}, placed).exit_status);
  EXPECT_NE(std::string::npos, dir.read("q/DRIVEQ.ANS").find(kUserCounted));
}

// Standard error holds one reason line for a missing file: `start`, the
// system's words (known only on POSIX) and `note`.
void expect_missing_file_line(const std::string& errors,
                              const std::string& start,
                              const std::string& note) {
  if (!app_is_windows()) {
    EXPECT_EQ(start + "No such file or directory" + note + "\n", errors);
    return;
  }
  const std::string end = console_text(note + "\n");
  ASSERT_GE(errors.size(), start.size() + end.size()) << errors;
  EXPECT_EQ(start, errors.substr(0, start.size()));
  EXPECT_EQ(end, errors.substr(errors.size() - end.size()));
  EXPECT_EQ(1, std::count(errors.begin(), errors.end(), '\n')) << errors;
}

// A path in a reason line as the program shows it, when it holds nothing
// that a shell takes for syntax but, on Windows, a drive's colon and
// backslashes: as it is on POSIX, with every separator a backslash on
// Windows, whose cmd needs no quotes for it.
std::string shown_path(const std::string& path) {
  if (!app_is_windows()) {
    return path;
  }
  std::string shown = path;
  std::replace(shown.begin(), shown.end(), '/', '\\');
  return shown;
}

// A DOS name in a reason line: quoted for a POSIX shell, which takes its
// backslashes for escapes; as it is for cmd.
std::string shown_dos_name(const std::string& name) {
  return posix_or_windows("'" + name + "'", name);
}

// The end of the note of a name on drive C: whose drive was looked for only
// up to the board's drive: the variable that would place it.
const std::string kOrSetDriveC =
    "; or set VAVUVEVE_DRIVE_C to the host folder that stands for the drive)";

// " (tried NEAREST through FARTHEST; or set ...)": the note of a name on
// drive C: whose drive was looked for only up to the board's drive,
// `nearest` and `farthest` below the test's folder, each with the rest of
// the name.
std::string tried_note(const TempDir& dir, const std::string& nearest,
                       const std::string& farthest, const std::string& rest) {
  return " (tried " +
         shown_path(current_folder_of_app(dir / nearest) + "/" + rest) +
         " through " +
         shown_path(current_folder_of_app(dir / farthest) + "/" + rest) +
         kOrSetDriveC;
}

TEST(DriveLetters, NotFoundShowsThePathAsFormedAndWhy) {
  TempDir dir;
  write_board(dir, "srv/c/BBS", "C:\\BBS\\NODATA\\", "srv/c/BBS/DATA/USER.LST");
  // A variable that names the wrong folder is not second-guessed, but the
  // reason line tells where it led.
  const std::string drive = dir / "srv/c/BBS/DATA";
  RunOptions options;
  options.environment = {{"VAVUVEVE_DRIVE_C", drive}};
  // The part below the drive's root is joined by slashes on every host,
  // and shown with backslashes on Windows, as the variable's folder is.
  const std::string tried = drive + "/BBS/NODATA/USER.LST";
  const std::string note = " (tried " + shown_path(tried) +
                           "; VAVUVEVE_DRIVE_C=" + shown_path(drive) + ")";
  struct Case {
    const char* how;
    RunOptions options;
    std::string note;
  };
  // Run in a folder named BBS, the search by parent folders ends at the
  // folder above it, the drive that board is on.
  const Case cases[] = {
      {"by parent folders", RunOptions{},
       tried_note(dir, "srv/c/BBS", "srv/c", "BBS/NODATA/USER.LST")},
      {"by the variable", options, note}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const RunResult result =
        run_app(dir / "srv/c/BBS", {"STATS.ANS"}, c.options);
    EXPECT_EQ(1, result.exit_status);
    EXPECT_EQ(console_text(kBanner + "  Error: could not open user list "
                                     "C:\\BBS\\NODATA\\USER.LST.\n"),
              result.console);
    expect_missing_file_line(
        result.errors,
        "VAVUveve: " + shown_dos_name("C:\\BBS\\NODATA\\USER.LST") + ": ",
        c.note);
    EXPECT_FALSE(dir.exists("srv/c/BBS/STATS.ANS"));
  }
}

TEST(DriveLetters, AReportThatCannotBeOpenedTellsWhereTheVariableLed) {
  TempDir dir;
  write_board(dir, "BBS", "DATA\\", "BBS/DATA/USER.LST");
  dir.make_dir("dos c");
  const std::string drive = dir / "dos c";
  RunOptions options;
  options.environment = {{"VAVUVEVE_DRIVE_C", drive}};
  const RunResult result =
      run_app(dir / "BBS", {"C:\\NOWHERE\\STATS.ANS"}, options);
  EXPECT_EQ(1, result.exit_status);
  EXPECT_EQ(console_text(kBanner + "  Error: could not open output file "
                                   "C:\\NOWHERE\\STATS.ANS.\n"),
            result.console);
  // The folder's space asks for quotes: a shell's, or cmd's.
  const std::string tried = drive + "/NOWHERE/STATS.ANS";
  expect_missing_file_line(
      result.errors,
      "VAVUveve: " + shown_dos_name("C:\\NOWHERE\\STATS.ANS") + ": ",
      posix_or_windows(
          " (tried '" + tried + "'; VAVUVEVE_DRIVE_C='" + drive + "')",
          " (tried \"" + shown_path(tried) + "\"; VAVUVEVE_DRIVE_C=\"" +
              shown_path(drive) + "\")"));
}

// An emulator's board (EMU/C/VVn, its Config.dat naming C:\VVn\DATA\) whose
// data folder is missing, with boards above it: one on the folder above the
// emulator's drive, one where the path as written leads (on POSIX a folder
// named "C:", for the Windows build the Wine prefix's drive). The run reads
// neither: its search for C: ends at the emulator's drive. With its own list
// back, it reads that.
TEST(DriveLetters, AnEmulatorsBoardWithoutItsDataReadsNoBoardAbove) {
  const char* prefix = std::getenv("WINEPREFIX");
  const std::string unique = "VV" + std::to_string(getpid());
  TempDir dir;
  const std::string board = "EMU/C/" + unique;
  const std::string data = "C:\\" + unique + "\\DATA\\";
  dir.write(board + "/Config.dat",
            bbs_builder::config_record(data, "Drive BBS"));
  const std::string host_drive = app_is_windows() && prefix != nullptr
                                     ? std::string(prefix) + "/drive_c"
                                     : dir / (board + "/C:");
  const std::string host_list = "/" + unique + "/DATA/USER.LST";
  dir.write(host_list.substr(1), bbs_builder::user_list(std::vector<User>(5)));
  testing_support::write_file(host_drive + host_list,
                              bbs_builder::user_list(std::vector<User>(5)));
  const auto before = dir.snapshot();
  const RunResult missing = run_app(dir / board, {"STATS.ANS"});
  const auto after = dir.snapshot();
  dir.write(board + "/DATA/USER.LST", three_users());
  const RunResult own = run_app(dir / board, {"STATS.ANS"});
  std::filesystem::remove_all(host_drive + "/" + unique);

  EXPECT_EQ(1, missing.exit_status);
  // No progress line: no list was read.
  EXPECT_EQ(console_text(kBanner + "  Error: could not open user list " + data +
                         "USER.LST.\n"),
            missing.console);
  expect_missing_file_line(
      missing.errors,
      "VAVUveve: " + shown_dos_name("C:\\" + unique + "\\DATA\\USER.LST") +
          ": ",
      tried_note(dir, board, "EMU/C", unique + "/DATA/USER.LST"));
  EXPECT_EQ(before, after);  // no report anywhere

  EXPECT_EQ(0, own.exit_status) << own.errors;
  EXPECT_EQ(console_text(kBanner + progress_lines(0, 2, 2)), own.console);
  EXPECT_NE(std::string::npos,
            dir.read(board + "/STATS.ANS").find(kUserCounted));
}

// The same end for a report's folder and for -C: a host board's GFILES
// above the emulator's drive is neither written nor entered.
TEST(DriveLetters, AReportsFolderAndTheFolderToEnterStopAtTheEmulatorsDrive) {
  TempDir dir;
  write_board(dir, "EMU/C/BBS", "C:\\BBS\\DATA\\", "EMU/C/BBS/DATA/USER.LST");
  write_board(dir, "BBS/GFILES", "DATA\\", "BBS/GFILES/DATA/USER.LST");
  struct Case {
    const char* how;
    std::vector<std::string> arguments;
    std::string console;
    std::string name;
    std::string rest;  // of the name, below the drive
  };
  const Case cases[] = {
      {"a report's folder",
       {"C:\\BBS\\GFILES\\STATS.ANS"},
       kBanner + "  Error: could not open output file "
                 "C:\\BBS\\GFILES\\STATS.ANS.\n",
       "C:\\BBS\\GFILES\\STATS.ANS",
       "BBS/GFILES/STATS.ANS"},
      {"-C",
       {"-C", "C:\\BBS\\GFILES", "STATS.ANS"},
       kBanner + "  Error: could not enter directory C:\\BBS\\GFILES.\n",
       "C:\\BBS\\GFILES",
       "BBS/GFILES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const auto before = dir.snapshot();
    const RunResult result = run_app(dir / "EMU/C/BBS", c.arguments);
    EXPECT_EQ(1, result.exit_status);
    EXPECT_EQ(console_text(c.console), result.console);
    expect_missing_file_line(result.errors,
                             "VAVUveve: " + shown_dos_name(c.name) + ": ",
                             tried_note(dir, "EMU/C/BBS", "EMU/C", c.rest));
    EXPECT_EQ(before, dir.snapshot());
  }
}

TEST(Cp437Names, TheDataFolderIsFoundAsItsBytesOrAsItsCharacters) {
  struct Case {
    const char* how;
    std::string data_directory;  // CP437: 0x9A is Ü, 0x81 ü
    // Below the test's folder; only the first counts a user, so the report
    // tells which was read.
    std::vector<std::string> user_lists;
    std::string drive_c;  // below the test's folder; empty: unset
    bool raw_bytes;       // a host name holds 0x9A itself: not on Windows
  };
  const Case cases[] = {
      {"its characters in UTF-8, as an emulator that maps code pages names it",
       "DATEN\\M\x9ALL\\",
       {"BBS/DATEN/M\u00DCLL/USER.LST"},
       "",
       false},
      {"its bytes",
       "DATEN\\M\x9ALL\\",
       {"BBS/DATEN/M\x9ALL/USER.LST"},
       "",
       true},
      {"its bytes before its characters",
       "DATEN\\M\x9ALL\\",
       {"BBS/DATEN/M\x9ALL/USER.LST", "BBS/DATEN/M\u00DCLL/USER.LST"},
       "",
       true},
      {"its characters in another case",
       "DATEN\\M\x9ALL\\",
       {"BBS/daten/m\u00FCll/user.lst"},
       "",
       false},
      {"its bytes in another ASCII case",
       "DATEN\\M\x9ALL\\",
       {"BBS/daten/m\x9All/user.lst"},
       "",
       true},
      {"a small letter in Config.dat, a capital on the host",
       "daten\\m\x81ll\\",
       {"BBS/DATEN/M\u00DCLL/USER.LST"},
       "",
       false},
      {"below a drive whose folder is named in UTF-8",
       "C:\\DATEN\\M\x9ALL\\",
       {"Laufwerk-\u00FC/DATEN/M\u00DCLL/USER.LST"},
       "Laufwerk-\u00FC",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    if (c.raw_bytes && app_is_windows()) {
      continue;
    }
    TempDir dir;
    dir.write("BBS/Config.dat",
              bbs_builder::config_record(c.data_directory, "Drive BBS"));
    for (const std::string& list : c.user_lists) {
      dir.write(list, list == c.user_lists.front() ? three_users() : Bytes{});
    }
    RunOptions options;
    if (!c.drive_c.empty()) {
      options.environment = {{"VAVUVEVE_DRIVE_C", dir / c.drive_c}};
    }
    const RunResult result = run_app(dir / "BBS", {"STATS.ANS"}, options);
    EXPECT_EQ(0, result.exit_status);
    EXPECT_EQ(console_text(kBanner + progress_lines(0, 2, 2)), result.console);
    EXPECT_EQ("", result.errors);
    EXPECT_NE(std::string::npos, dir.read("BBS/STATS.ANS").find(kUserCounted));
  }
}

// An emulator's board in a folder named in UTF-8 (MÜLL), its Config.dat
// naming C:\MÜLL\DATA\ in CP437: the folder is taken for the name's first
// as the lookup takes it, and the board above is not read.
TEST(Cp437Names, AFolderNamedAsTheFirstInItsCharactersEndsTheSearch) {
  TempDir dir;
  dir.write("EMU/C/M\u00DCLL/Config.dat",
            bbs_builder::config_record("C:\\M\x9ALL\\DATA\\", "Drive BBS"));
  dir.write("M\u00DCLL/DATA/USER.LST", three_users());
  const auto before = dir.snapshot();
  const RunResult result = run_app(dir / "EMU/C/M\u00DCLL", {"STATS.ANS"});
  EXPECT_EQ(1, result.exit_status);
  EXPECT_EQ(console_text(kBanner + "  Error: could not open user list "
                                   "C:\\M\x9ALL\\DATA\\USER.LST.\n"),
            result.console);
  // On POSIX the part that matched nothing keeps its CP437 byte; Windows
  // has the whole name in UTF-8.
  const std::string note = app_is_windows()
                               ? tried_note(dir, "EMU/C/M\u00DCLL", "EMU/C",
                                            "M\u00DCLL/DATA/USER.LST")
                               : " (tried '" + dir / "EMU/C/M\u00DCLL/M" +
                                     "'$'\\232''LL/DATA/USER.LST' through " +
                                     dir / "EMU/C/M\u00DCLL/DATA/USER.LST" +
                                     kOrSetDriveC;
  // The name's CP437 byte 0x9A, outside UTF-8 and where the C1 controls
  // lie, shows as '?' for cmd, as on a console.
  expect_missing_file_line(
      result.errors,
      "VAVUveve: " +
          posix_or_windows("'C:\\M'$'\\232''LL\\DATA\\USER.LST'",
                           "C:\\M?LL\\DATA\\USER.LST") +
          ": ",
      note);
  EXPECT_EQ(before, dir.snapshot());
}

TEST(Cp437Names, NotFoundTheDataFolderShowsAsConfigDatHoldsIt) {
  TempDir dir;
  dir.write("Config.dat",
            bbs_builder::config_record("DATEN\\M\x9ALL\\", "Drive BBS"));
  dir.write("DATEN/MUELL/USER.LST", three_users());
  expect_no_user_list(run_app(dir.path(), {"STATS.ANS"}),
                      "DATEN\\M\x9ALL\\USER.LST",
                      posix_or_windows("'DATEN\\M'$'\\232''LL\\USER.LST'",
                                       "DATEN\\M?LL\\USER.LST"));
  EXPECT_FALSE(dir.exists("STATS.ANS"));
}

TEST(Cp437Names, NamesTypedOnTheCommandLineAreTakenAsTheirBytes) {
  if (app_is_windows()) {
    GTEST_SKIP() << "Wine reads a command line's bytes as UTF-8";
  }
  TempDir dir;
  write_board(dir, ".", "DATA\\", "DATA/USER.LST");
  dir.write("M\u00DCLL.ANS", std::string("old"));
  const RunResult typed_as_cp437 =
      run_app(dir.path(), {"--view", "M\x9ALL.ANS"});
  EXPECT_EQ(1, typed_as_cp437.exit_status);
  EXPECT_EQ("", typed_as_cp437.console);
  const RunResult typed_as_utf8 =
      run_app(dir.path(), {"--view", "m\u00DCll.ans"});
  EXPECT_EQ(0, typed_as_utf8.exit_status);
  EXPECT_NE(std::string::npos, typed_as_utf8.console.find("old"));

  const RunResult report = run_app(dir.path(), {"M\x9ALL.ANS"});
  EXPECT_EQ(0, report.exit_status);
  EXPECT_NE(std::string::npos, dir.read("M\x9ALL.ANS").find(kUserCounted));
  EXPECT_EQ("old", dir.read("M\u00DCLL.ANS"));
}

TEST(ReportNames, AreTakenAsTheBoardsOwnNames) {
  struct Case {
    const char* how;
    std::string report;    // the argument
    std::string existing;  // a file there before the run; empty: none
    std::string folder;    // a folder there before the run; empty: none
    std::string written;   // where the report must be
  };
  const Case cases[] = {
      {"backslashes separate", "GFILES\\STATS.ANS", "", "GFILES",
       "GFILES/STATS.ANS"},
      {"a folder in another case", "gfiles/STATS.ANS", "", "GFILES",
       "GFILES/STATS.ANS"},
      {"both at once", "Gfiles\\Stats.ans", "gfiles/STATS.ANS", "",
       "gfiles/STATS.ANS"},
      {"an old report in another case is replaced", "STATS.ANS", "stats.ans",
       "", "stats.ans"},
      {"a drive letter", "C:\\BBS\\GFILES\\STATS.ANS", "", "GFILES",
       "GFILES/STATS.ANS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    write_board(dir, "BBS", "DATA\\", "BBS/DATA/USER.LST");
    if (!c.folder.empty()) {
      dir.make_dir("BBS/" + c.folder);
    }
    if (!c.existing.empty()) {
      dir.write("BBS/" + c.existing, std::string(3000, '~'));
    }
    const RunResult result = run_app(dir / "BBS", {c.report});
    EXPECT_EQ(0, result.exit_status) << result.errors;
    const std::string report = dir.read("BBS/" + c.written);
    EXPECT_NE(std::string::npos, report.find(kUserCounted));
    EXPECT_EQ(std::string::npos, report.find('~'));  // nothing of the old
    // One report, and no file beside it whose name holds a backslash.
    std::size_t reports = 0;
    for (const auto& [name, bytes] : dir.snapshot()) {
      reports += bytes.find("System user statistics") != std::string::npos;
      EXPECT_EQ(std::string::npos, name.find('\\')) << name;
    }
    EXPECT_EQ(1u, reports);
  }
}

TEST(ReportNames, ANameEndingInASeparatorNamesAFolderAndIsRefused) {
  struct Case {
    std::string report;
    std::string existing;  // a file there before the run; empty: none
  };
  const Case cases[] = {
      {"rep.ans\\", "rep.ans"},
      {"rep.ans/", "rep.ans"},
      {"new/", ""},
      {"GFILES\\", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    TempDir dir;
    write_board(dir, ".", "DATA\\", "DATA/USER.LST");
    if (!c.existing.empty()) {
      dir.write(c.existing, std::string("old report"));
    }
    const auto before = dir.snapshot();
    const RunResult result = run_app(dir.path(), {c.report});
    EXPECT_EQ(1, result.exit_status);
    EXPECT_EQ(console_text(kBanner + "  Error: could not open output file " +
                           c.report + ".\n"),
              result.console);
    EXPECT_NE(std::string::npos, result.errors.find(": Is a directory"))
        << result.errors;
    EXPECT_EQ(before, dir.snapshot());
  }
}

TEST(ReportNames, AnInputUnderAnyNameIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* how;
    std::string config_name;
    std::string user_list;
    std::string report;
    std::string quoted_report;  // as the POSIX reason line names it
    // The input's name differs from the report's only in letter case: on
    // Windows the file system itself finds it.
    bool other_case;
  };
  const Case cases[] = {
      {"the user list as named", "Config.dat", "DATA/USER.LST", "DATA/USER.LST",
       "DATA/USER.LST", false},
      {"Config.dat as named", "Config.dat", "DATA/USER.LST", "Config.dat",
       "Config.dat", false},
      {"Config.dat through a folder and ..", "Config.dat", "DATA/USER.LST",
       "data/../Config.dat", "data/../Config.dat", false},
      {"Config.dat beside CONFIG.DAT", "CONFIG.DAT", "DATA/USER.LST",
       "Config.dat", "Config.dat", true},
      {"DATA/USER.LST beside DATA/user.lst", "Config.dat", "DATA/user.lst",
       "DATA/USER.LST", "DATA/USER.LST", true},
      {"a DOS name of the user list", "Config.dat", "data/user.lst",
       "DATA\\USER.LST", "'DATA\\USER.LST'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    if (c.other_case && app_is_windows()) {
      continue;  // a Windows file system holds no names that differ only in
                 // case
    }
    TempDir dir;
    dir.write(c.config_name, bbs_builder::config_record("DATA\\", "Look BBS"));
    dir.write(c.user_list, three_users());
    const auto before = dir.snapshot();
    const RunResult result = run_app(dir.path(), {c.report});
    EXPECT_EQ(1, result.exit_status);
    EXPECT_EQ(console_text(kBanner + "  Error: could not open output file " +
                           c.report + ".\n"),
              result.console);
    EXPECT_EQ(console_text("VAVUveve: " + shown_path(c.quoted_report) +
                           ": it is one of the files this run reads\n"),
              result.errors);
    EXPECT_EQ(before, dir.snapshot());
  }
}

TEST(CommandLine, HelpAndVersionWriteNoFile) {
  struct Case {
    std::vector<std::string> arguments;
    std::string first_line;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: VAVUveve [OPTION]... <output-filename>\n"},
      {{"-h"}, "Usage: VAVUveve [OPTION]... <output-filename>\n"},
      {{"/?"}, "Usage: VAVUveve [OPTION]... <output-filename>\n"},
      {{"STATS.ANS", "--help"},
       "Usage: VAVUveve [OPTION]... <output-filename>\n"},
      {{"--version"}, "VAVUveve " VAVUVEVE_VERSION "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    TempDir dir;
    write_board(dir, ".", "DATA\\", "DATA/USER.LST");
    const auto before = dir.snapshot();
    const RunResult result = run_app(dir.path(), c.arguments);
    EXPECT_EQ(0, result.exit_status);
    const std::string first_line = console_text(c.first_line);
    EXPECT_EQ(first_line, result.console.substr(0, first_line.size()));
    EXPECT_EQ(std::string::npos, result.console.find("VAVUveve program"));
    EXPECT_EQ("", result.errors);
    EXPECT_EQ(before, dir.snapshot());
  }
}

// A report named like one of these would go to the root of the drive, which
// here (under Wine too) is the host's "/".
TEST(CommandLine, DosSwitchesAreOptionsAndWriteNoFileAtTheRoot) {
  struct Case {
    std::string argument;
    int status;
    std::string console;  // all of it; for the help, its first line
  };
  const Case cases[] = {
      {"/h", 0, "Usage: VAVUveve [OPTION]... <output-filename>\n"},
      {"/HELP", 0, "Usage: VAVUveve [OPTION]... <output-filename>\n"},
      {"/V", 1,
       kBanner + "  Error: unknown option /V.\n"
                 "  Usage: VAVUveve <output-filename>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    ASSERT_FALSE(std::filesystem::exists(c.argument)) << "left by another run";
    TempDir dir;
    write_board(dir, ".", "DATA\\", "DATA/USER.LST");
    const auto before = dir.snapshot();
    const RunResult result = run_app(dir.path(), {c.argument});
    EXPECT_EQ(c.status, result.exit_status);
    const std::string console = console_text(c.console);
    EXPECT_EQ(console, result.console.substr(0, console.size()));
    if (c.status == 0) {  // the help, without the banner
      EXPECT_EQ(std::string::npos, result.console.find("VAVUveve program"));
    } else {
      EXPECT_EQ(console, result.console);
    }
    EXPECT_EQ(c.status == 0 ? std::string()
                            : console_text("VAVUveve: unknown option " +
                                           std::string(c.argument) + "\n"),
              result.errors);
    EXPECT_EQ(before, dir.snapshot());
    EXPECT_FALSE(std::filesystem::exists(c.argument));
  }
}

// The environment, the drive variable's search among it, the exit
// statuses and where the manual is on this system.
TEST(CommandLine, TheHelpEndsWithTheEnvironmentAndWhereTheManualIs) {
  TempDir dir;
  const RunResult result = run_app(dir.path(), {"--help"});
  EXPECT_EQ(0, result.exit_status);
  const std::string last_lines = console_text(
      "\n"
      "Environment:\n"
      "  VAVUVEVE_DRIVE_C  the host folder that stands for drive C: in DOS "
      "names\n"
      "                    (VAVUVEVE_DRIVE_D for D:, and so on); when unset, "
      "the\n"
      "                    current folder or the nearest parent under which "
      "the\n"
      "                    rest of the name is found, else the path as "
      "written;\n"
      "                    for C:\\BBS\\... run in or below a folder named "
      "BBS,\n"
      "                    only up to the parent of the nearest such folder\n"
      "  TZ                the time zone that day counts follow\n"
      "  NO_COLOR          when set and not empty, --view shows text, not "
      "ansi,\n"
      "                    unless --format says otherwise\n"
      "\n"
      "Exit status: 0 when the report was written, 1 when the run could not\n"
      "start, 255 when the report could not be written in full; with "
      "--check,\n"
      "0 when no record is odd and 3 when some are.\n"
      "\n" +
      std::string(app_is_windows()
                      ? "More: VAVUveve.1.html beside VAVUveve.exe\n"
                      : "More: man VAVUveve\n"));
  ASSERT_LE(last_lines.size(), result.console.size());
  EXPECT_EQ(last_lines,
            result.console.substr(result.console.size() - last_lines.size()));
}

TEST(CommandLine, UnknownOptionsAreRefusedAndDashNamesNeedDashDash) {
  TempDir dir;
  write_board(dir, ".", "DATA\\", "DATA/USER.LST");
  const auto before = dir.snapshot();
  const RunResult unknown = run_app(dir.path(), {"--colour", "STATS.ANS"});
  EXPECT_EQ(1, unknown.exit_status);
  EXPECT_EQ(console_text(
                kBanner +
                "  Error: unknown option --colour (did you mean --colors?).\n" +
                "  Usage: VAVUveve <output-filename>\n"),
            unknown.console);
  EXPECT_EQ(before, dir.snapshot());

  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--", "--help"},
        std::vector<std::string>{"./--help"}}) {
    const RunResult named = run_app(dir.path(), arguments);
    EXPECT_EQ(0, named.exit_status);
    EXPECT_NE(std::string::npos, dir.read("--help").find(kUserCounted));
  }
}

TEST(Terminal, TheProgressLineEndsWithALineEnd) {
  if (app_is_windows()) {
    GTEST_SKIP() << "Wine's console rewrites what reaches a pseudo-terminal "
                    "(cursor sequences, CR LF)";
  }
  TempDir dir;
  write_board(dir, ".", "DATA\\", "DATA/USER.LST");
  RunOptions on_terminal;
  on_terminal.stdout_mode = Stdout::kTerminal;
  const RunResult result = run_app(dir.path(), {"STATS.ANS"}, on_terminal);
  EXPECT_EQ(0, result.exit_status);
  // The first line is shown at once and the last always; the one between
  // only if 50 ms have passed.
  const std::string last = "\r  Processing user #2 of 2...\n";
  const std::string first = kBanner + "\r  Processing user #0 of 2...";
  EXPECT_EQ(first, result.console.substr(0, first.size()));
  EXPECT_EQ(last, result.console.substr(result.console.size() - last.size()));
}

TEST(Terminal, EachFormShowsItsCharacters) {
  // A terminal on POSIX gets the form's bytes. A Windows console is written
  // the characters they stand for, CP437 for the board's own form; Wine's
  // console shows them on the pseudo-terminal in the locale's UTF-8, with
  // its own cursor sequences around.
  struct Case {
    const char* form;
    std::string shown_on_posix;
  };
  const std::string characters =
      "A\xE2\x89\xA1"
      "B\xE2\x96\x88";  // A≡B█
  const Case cases[] = {
      {"bbs",
       "A\xF0"
       "B\xDB"},
      {"text", characters},
      {"ansi", characters},
  };
  TempDir dir;
  dir.write("V.ANS", std::string("A\xF0"
                                 "B\xDB\r\n"));
  RunOptions on_terminal;
  on_terminal.stdout_mode = Stdout::kTerminal;
  on_terminal.environment = {{"LANG", "C.UTF-8"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    const RunResult result = run_app(
        dir.path(), {"--view", "V.ANS", std::string("--format=") + c.form},
        on_terminal);
    EXPECT_EQ(0, result.exit_status);
    EXPECT_NE(
        std::string::npos,
        result.console.find(app_is_windows() ? characters : c.shown_on_posix))
        << result.console;
    EXPECT_EQ("", result.errors);
  }
}

TEST(Terminal, AViewOfMoreThanOnePieceShowsTheCharactersWherePiecesMeet) {
  // --view reads 64 KiB at a time; "A\xF0" ends the first piece and "B\xDB"
  // starts the second. A Windows console is written each piece as it comes
  // (Wine's console shows the cursor between the two writes).
  constexpr std::size_t kPieceSize = 64 * 1024;
  const std::string line(60, 'x');
  std::string file;
  while (file.size() + line.size() + 2 < kPieceSize - 2) {
    file += line + "\r\n";
  }
  file += std::string(kPieceSize - 2 - file.size(), 'y');
  file +=
      "A\xF0"
      "B\xDB\r\n";
  file += line + "\r\n";
  ASSERT_EQ(kPieceSize, file.find("B\xDB"));
  const std::string characters =
      "A\xE2\x89\xA1"
      "B\xE2\x96\x88";  // A≡B█
  TempDir dir;
  dir.write("LONG.ANS", file);
  RunOptions on_terminal;
  on_terminal.stdout_mode = Stdout::kTerminal;
  on_terminal.environment = {{"LANG", "C.UTF-8"}};
  for (const char* form : {"bbs", "text", "ansi"}) {
    SCOPED_TRACE(form);
    const RunResult result = run_app(
        dir.path(), {"--view", "LONG.ANS", std::string("--format=") + form},
        on_terminal);
    EXPECT_EQ(0, result.exit_status);
    // A POSIX terminal gets the bytes of the board's own form.
    const std::string shown = !app_is_windows() && std::string(form) == "bbs"
                                  ? std::string(
                                        "A\xF0"
                                        "B\xDB")
                                  : characters;
    EXPECT_NE(std::string::npos,
              without_cursor_switches(result.console).find(shown))
        << result.console.substr(result.console.find('y'));
    EXPECT_EQ("", result.errors);
  }
}

TEST(FileSizeLimit, OnTheReportIsAWriteFailure) {
  if (app_is_windows()) {
    GTEST_SKIP() << "a POSIX limit";
  }
  TempDir dir;
  write_board(dir, ".", "DATA\\", "DATA/USER.LST");
  RunOptions limited;
  limited.file_size_limit = 512;  // the report needs about 1000 bytes
  const RunResult result = run_app(dir.path(), {"STATS.ANS"}, limited);
  EXPECT_EQ(255, result.exit_status);
  EXPECT_EQ(kBanner + progress_lines(0, 2, 2) +
                "\n  Error: could not write output file STATS.ANS.\n",
            result.console);
  EXPECT_EQ("VAVUveve: STATS.ANS: File too large\n", result.errors);
}

TEST(FileSizeLimit, OnTheConsoleLeavesTheReportWhole) {
  if (app_is_windows()) {
    GTEST_SKIP() << "a POSIX limit";
  }
  TempDir plain;
  TempDir limited;
  ASSERT_TRUE(make_sample_board(plain.path(), 300));
  ASSERT_TRUE(make_sample_board(limited.path(), 300));
  ASSERT_EQ(0, run_app(plain.path(), {"STATS.ANS"}).exit_status);
  RunOptions options;
  options.stdout_mode = Stdout::kFile;
  options.stdout_file = limited / "console.log";
  options.file_size_limit = 4096;  // the console needs about 10 kB
  const RunResult result = run_app(limited.path(), {"STATS.ANS"}, options);
  EXPECT_EQ(0, result.exit_status);
  EXPECT_EQ(4096u, limited.read("console.log").size());
  EXPECT_EQ(plain.read("STATS.ANS"), limited.read("STATS.ANS"));
}

TEST(TwoRuns, TheSecondIsRefusedWhileTheFirstHoldsTheReport) {
  // The first run holds the report from before its scan until after the new
  // report is in place, whether there is an old one or not yet.
  for (const bool old_report_exists : {true, false}) {
    SCOPED_TRACE(old_report_exists ? "an old report" : "a first report");
    TempDir dir;
    // Enough records that the first run's progress lines fill the pipe and
    // hold it, mid-scan, until the test reads on.
    ASSERT_TRUE(make_sample_board(dir.path(), 5000));
    const std::string old_report = "last week's report\r\n";
    if (old_report_exists) {
      dir.write("STATS.ANS", old_report);
    }

    StartedApp first(dir.path(), {"STATS.ANS"});
    ASSERT_TRUE(first.read_console_until("Processing user #"));
    const auto held = dir.snapshot();
    const RunResult second = run_app(dir.path(), {"STATS.ANS"});
    EXPECT_EQ(1, second.exit_status);
    EXPECT_EQ(console_text(kBanner +
                           "  Error: could not open output file STATS.ANS.\n"),
              second.console);
    EXPECT_EQ(0u, second.errors.find("VAVUveve: STATS.ANS: ")) << second.errors;
    if (!app_is_windows()) {
      EXPECT_EQ(
          "VAVUveve: STATS.ANS: in use by another run (the file is "
          "locked)\n",
          second.errors);
    }
    // A caller reading the bulletin meanwhile sees last week's, and the
    // second run changed nothing of the first's.
    if (old_report_exists) {
      EXPECT_EQ(old_report, dir.read("STATS.ANS"));
    } else {
      EXPECT_FALSE(dir.exists("STATS.ANS"));
    }
    EXPECT_EQ(held, dir.snapshot());

    const RunResult done = first.finish();
    EXPECT_EQ(0, done.exit_status);
    const std::string report = dir.read("STATS.ANS");
    ASSERT_EQ(0, run_app(dir.path(), {"AGAIN.ANS"}).exit_status);
    EXPECT_EQ(dir.read("AGAIN.ANS"), report);
  }
}

}  // namespace
}  // namespace e2e
