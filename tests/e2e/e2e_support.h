// Runs the real VAVUveve binary in a fresh folder and captures what it does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bbs_builder.h"
#include "support/temp_dir.h"

namespace e2e {

using bbs_builder::Bytes;

using testing_support::read_file;
using testing_support::TempDir;

// The program's first console text, written out here rather than taken from
// the program's own constant, so that a changed banner fails the tests.
inline const std::string kBanner = "\nVAVUveve program\n";

enum class Stdout {
  kCaptured,  // a pipe the test reads
  kClosed,
  kFull,       // /dev/full
  kTerminal,   // a pseudo-terminal in raw mode, read by the test
  kFile,       // the file RunOptions::stdout_file, emptied
  kAppend,     // the file RunOptions::stdout_file, opened to append (>>)
  kReadWrite,  // the file RunOptions::stdout_file, opened read-write (1<>)
};

struct RunOptions {
  // The child's TZ; empty leaves it unset.
  std::string tz = "UTC";
  Stdout stdout_mode = Stdout::kCaptured;
  std::string stdout_file;  // for Stdout::kFile, kAppend and kReadWrite
  // The file standard input reads; empty: /dev/null.
  std::string stdin_file;
  // Where reading it stands when the program starts, as after a command
  // before it read that much (`(head -c 100 >/dev/null; VAVUveve ...) <F`).
  long stdin_offset = 0;
  // With Stdout::kTerminal: standard error on the same terminal, so that
  // RunResult::console holds both as the terminal showed them.
  bool errors_on_terminal = false;
  // Further environment variables of the child (NO_COLOR is unset unless
  // set here).
  std::vector<std::pair<std::string, std::string>> environment;
  // The largest file the child may write (ulimit -f), in bytes; 0: no limit.
  long file_size_limit = 0;
  // The child's address space (ulimit -v, RLIMIT_AS), in bytes; 0: no limit.
  // When set, a crash of the child leaves no core file either.
  long address_space_limit = 0;
  // JOURNAL_STREAM in the child: unset (kUnset), the device and inode of its
  // standard error (kStandardError, as systemd sets it for a service whose
  // standard error is the journal), or of its standard output (kOtherFile).
  enum class Journal { kUnset, kStandardError, kOtherFile };
  Journal journal = Journal::kUnset;
  // Runs the program this suite was built with, even where VAVUVEVE_APP
  // names another.
  bool this_build = false;
};

struct RunResult {
  int exit_status = -1;  // -1 when the program did not exit normally
  int signal = 0;        // the signal that ended it, if one did
  std::string console;   // standard output, byte for byte
  std::string errors;    // standard error, byte for byte
};

// Runs the program with `args` in folder `dir`. The program is the one this
// suite was built with, or the command in the environment variable
// VAVUVEVE_APP (words split at spaces, e.g. "wine /path/VAVUveve.exe").
RunResult run_app(const std::string& dir, const std::vector<std::string>& args,
                  const RunOptions& options = {});

// A run started in the background, its standard output a pipe that only
// read_console_until() and finish() read: once the pipe is full the program
// waits in its next console write.
class StartedApp {
 public:
  StartedApp(const std::string& dir, const std::vector<std::string>& args,
             const RunOptions& options = {});
  ~StartedApp();
  StartedApp(const StartedApp&) = delete;
  StartedApp& operator=(const StartedApp&) = delete;

  // Reads standard output, a little at a time, until it holds `text`; false
  // when the output ends first.
  bool read_console_until(const std::string& text);
  // Sends the program a signal (kill(2)).
  void send_signal(int signal_number);
  // Reads the rest and waits for the program to end.
  RunResult finish();
  // The same, but hands standard output to `take`, piece by piece as it is
  // read, instead of keeping it: the result's console holds only what
  // read_console_until() read.
  RunResult finish(const std::function<void(std::string_view)>& take);

 private:
  int pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  RunResult result_;
};

// True when the program under test is the Windows one (the environment
// variable VAVUVEVE_APP_WINDOWS is set), for the few cases that cannot
// arise there.
bool app_is_windows();

// The folder `dir` (absolute) as the program under test tells it when run
// there: itself, or for the Windows program under Wine its name on drive Z:,
// which Wine gives the host's "/" (Z:\tmp\x for /tmp/x).
std::string current_folder_of_app(const std::string& dir);

// True when the program under test is this build's own and runs alone: not
// under a sanitizer, valgrind or Wine (VAVUVEVE_APP unset), which need far
// more address space than the program itself and cannot run under
// RunOptions::address_space_limit.
bool app_runs_alone();

// Runs /usr/bin/python3 on `script`, written to "check.py" in `dir`, with
// `arguments` (words for the shell, quoted where they need it); its exit
// status (-1 when it did not exit normally), and with `output` its standard
// output and standard error.
int python_status(const TempDir& dir, const std::string& script,
                  const std::string& arguments, std::string* output = nullptr);

// True under CI (the environment variable CI set, and not to "", "0" or
// "false"), where a check that would skip for a missing package fails.
bool under_ci();

// The console text the program prints for `text` written with \n line ends:
// the same on POSIX, CR LF where VAVUVEVE_CONSOLE_CRLF is set (Windows).
std::string console_text(const std::string& text);

// "\r  Processing user #N of M..." for each slot of `shown`.
std::string progress_lines(int first_slot, int last_slot, int total);

// The time zone and dates for a run whose day counts do not depend on the
// hour the test runs at: a fixed-offset zone in which the run happens at
// about 06:00 local time, so every first-logon day count is a whole number
// of days plus a quarter.
struct Today {
  Today();

  // The MM/DD/YY text of the local date `days` before today.
  std::string date_before(int days) const;
  // A last-logon time `days` and two hours before now.
  std::uint32_t logon_before(int days) const;

  std::int64_t now;
  std::string tz;
  std::int64_t local_day;  // day number of the local date
};

// A user list of three blank records: only the third can count.
Bytes three_users();

// Runs the sample tool: writes a sample board into `dir` (with `records`
// records when above 0). True on success.
bool make_sample_board(const std::string& dir, long records = 0);
// The same with the tool's `options` (e.g. "--realistic", "3000"), which
// hold no space or quote.
bool make_sample_board_with(const std::string& dir,
                            const std::vector<std::string>& options);

}  // namespace e2e
