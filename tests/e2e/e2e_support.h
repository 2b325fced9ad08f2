// Runs the real VAVUveve binary in a fresh folder and captures what it does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbs_builder.h"

namespace e2e {

using bbs_builder::Bytes;

// A new, empty folder under the system's temporary folder; removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
  }

  // Writes a file below the folder, making the folders on its way.
  void write(const std::string& name, const Bytes& bytes) const;
  void write(const std::string& name, const std::string& text) const;
  void make_dir(const std::string& name) const;
  bool exists(const std::string& name) const;
  std::string read(const std::string& name) const;
  // Gives the owner every permission on everything below the folder again.
  void allow_all() const;
  // Every file below the folder with its bytes, for before/after checks.
  std::vector<std::pair<std::string, std::string>> snapshot() const;

 private:
  std::string path_;
};

// The program's first console text, written out here rather than taken from
// the program's own constant, so that a changed banner fails the tests.
inline const std::string kBanner = "\nVAVUveve program\n";

enum class Stdout { kCaptured, kClosed, kFull };

struct RunOptions {
  // The child's TZ; empty leaves it unset.
  std::string tz = "UTC";
  Stdout stdout_mode = Stdout::kCaptured;
};

struct RunResult {
  int exit_status = -1;  // -1 when the program did not exit normally
  std::string console;   // standard output, byte for byte
};

// Runs the program with `args` in folder `dir`. The program is the one this
// suite was built with, or the command in the environment variable
// VAVUVEVE_APP (words split at spaces, e.g. "wine /path/VAVUveve.exe").
RunResult run_app(const std::string& dir, const std::vector<std::string>& args,
                  const RunOptions& options = {});

// True when the program under test is the Windows one (the environment
// variable VAVUVEVE_APP_WINDOWS is set), for the few cases that cannot
// arise there.
bool app_is_windows();

// The console text the program prints for `text` written with \n line ends:
// the same on POSIX, CR LF where VAVUVEVE_CONSOLE_CRLF is set (Windows).
std::string console_text(const std::string& text);

// "\r  Processing user #N of M..." for each slot of `shown`.
std::string progress_lines(int first_slot, int last_slot, int total);

// A file's bytes, in binary.
std::string read_file(const std::string& path);

// Runs the sample tool: writes a sample board into `dir` (with `records`
// records when above 0). True on success.
bool make_sample_board(const std::string& dir, long records = 0);

}  // namespace e2e
