#include "e2e/e2e_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "dates/civil_date.h"

namespace e2e {
namespace fs = std::filesystem;

namespace {

std::vector<std::string> app_command(bool this_build) {
  const char* custom = std::getenv("VAVUVEVE_APP");
  if (this_build || custom == nullptr || *custom == '\0') {
    return {APP_PATH};
  }
  std::vector<std::string> words;
  std::istringstream in(custom);
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

std::vector<char*> c_strings(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) {
    pointers.push_back(word.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// Opens a pseudo-terminal; returns the controller's descriptor and sets
// `device` to the terminal's name.
int open_terminal(std::string& device) {
  const int controller = posix_openpt(O_RDWR | O_NOCTTY);
  if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  device = ptsname(controller);
  return controller;
}

void set_stdout(const RunOptions& options, int out_fd,
                const std::string& terminal) {
  int target = -1;
  switch (options.stdout_mode) {
    case Stdout::kCaptured:
      target = out_fd;
      break;
    case Stdout::kClosed:
      close(STDOUT_FILENO);
      return;
    case Stdout::kFull:
      target = open("/dev/full", O_WRONLY);
      break;
    case Stdout::kTerminal: {
      target = open(terminal.c_str(), O_RDWR | O_NOCTTY);
      termios raw;
      tcgetattr(target, &raw);
      cfmakeraw(&raw);  // no line-end translation: the bytes as written
      tcsetattr(target, TCSANOW, &raw);
      break;
    }
    case Stdout::kFile:
      target =
          open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      break;
    case Stdout::kAppend:
      target = open(options.stdout_file.c_str(), O_WRONLY | O_APPEND);
      break;
    case Stdout::kReadWrite:
      target = open(options.stdout_file.c_str(), O_RDWR);
      break;
  }
  dup2(target, STDOUT_FILENO);
}

void set_limit(int resource, long value) {
  const rlim_t bytes = static_cast<rlim_t>(value);
  const rlimit limit{bytes, bytes};
  setrlimit(resource, &limit);
}

void set_environment(const RunOptions& options) {
  if (options.tz.empty()) {
    unsetenv("TZ");
  } else {
    setenv("TZ", options.tz.c_str(), 1);
  }
  // Not taken from the shell the tests run in: a test that wants it sets it.
  unsetenv("NO_COLOR");
  unsetenv("JOURNAL_STREAM");
  if (options.journal != RunOptions::Journal::kUnset) {
    struct stat status {};
    fstat(options.journal == RunOptions::Journal::kStandardError
              ? STDERR_FILENO
              : STDOUT_FILENO,
          &status);
    const std::string value =
        std::to_string(static_cast<unsigned long long>(status.st_dev)) + ":" +
        std::to_string(static_cast<unsigned long long>(status.st_ino));
    setenv("JOURNAL_STREAM", value.c_str(), 1);
  }
  for (const auto& [name, value] : options.environment) {
    setenv(name.c_str(), value.c_str(), 1);
  }
  if (options.file_size_limit > 0) {
    set_limit(RLIMIT_FSIZE, options.file_size_limit);
  }
  if (options.address_space_limit > 0) {
    set_limit(RLIMIT_AS, options.address_space_limit);
    set_limit(RLIMIT_CORE, 0);
  }
}

// In the child: set up the standard streams and the environment, then exec.
[[noreturn]] void exec_child(const std::string& dir,
                             std::vector<std::string> argv, int out_fd,
                             int err_fd, const RunOptions& options,
                             const std::string& terminal) {
  if (chdir(dir.c_str()) != 0) {
    _exit(126);
  }
  const int in_fd = open(
      options.stdin_file.empty() ? "/dev/null" : options.stdin_file.c_str(),
      O_RDONLY);
  if (in_fd >= 0) {
    if (options.stdin_offset > 0) {
      lseek(in_fd, options.stdin_offset, SEEK_SET);
    }
    dup2(in_fd, STDIN_FILENO);
    close(in_fd);
  }
  set_stdout(options, out_fd, terminal);
  dup2(options.errors_on_terminal ? STDOUT_FILENO : err_fd, STDERR_FILENO);
  for (int fd : {out_fd, err_fd}) {
    if (fd > STDERR_FILENO) {
      close(fd);
    }
  }
  set_environment(options);
  // As from an interactive shell: the stop signals at their defaults, none
  // held back, whatever the test runner ignores or blocks.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    signal(signal_number, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  std::vector<char*> args = c_strings(argv);
  execvp(args[0], args.data());
  _exit(127);
}

void read_pieces(int fd, const std::function<void(std::string_view)>& take) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) {
      return;  // end, or EIO once a pseudo-terminal's last user is gone
    }
    take(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
}

std::string read_all(int fd) {
  std::string text;
  read_pieces(fd, [&text](std::string_view piece) { text += piece; });
  return text;
}

// The exit status and the ending signal of a finished child, into `result`.
void wait_for(int pid, RunResult& result) {
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace

StartedApp::StartedApp(const std::string& dir,
                       const std::vector<std::string>& args,
                       const RunOptions& options) {
  std::vector<std::string> argv = app_command(options.this_build);
  argv.insert(argv.end(), args.begin(), args.end());
  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::string terminal;
  int terminal_fd = -1;
  if (options.stdout_mode == Stdout::kTerminal) {
    terminal_fd = open_terminal(terminal);
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    exec_child(dir, argv, out_pipe[1], err_pipe[1], options, terminal);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (terminal_fd >= 0) {
    close(out_pipe[0]);
    out_fd_ = terminal_fd;
  } else {
    out_fd_ = out_pipe[0];
  }
  err_fd_ = err_pipe[0];
}

StartedApp::~StartedApp() {
  if (pid_ > 0) {
    finish();
  }
}

bool StartedApp::read_console_until(const std::string& text) {
  char buffer[256];
  while (result_.console.find(text) == std::string::npos) {
    const ssize_t got = ::read(out_fd_, buffer, sizeof buffer);
    if (got <= 0) {
      return false;
    }
    result_.console.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

void StartedApp::send_signal(int signal_number) {
  kill(pid_, signal_number);
}

RunResult StartedApp::finish() {
  return finish([this](std::string_view piece) { result_.console += piece; });
}

RunResult StartedApp::finish(
    const std::function<void(std::string_view)>& take) {
  read_pieces(out_fd_, take);
  result_.errors = read_all(err_fd_);  // a few lines: no pipe fills up
  close(out_fd_);
  close(err_fd_);
  wait_for(pid_, result_);
  pid_ = -1;
  return result_;
}

RunResult run_app(const std::string& dir, const std::vector<std::string>& args,
                  const RunOptions& options) {
  return StartedApp(dir, args, options).finish();
}

bool app_is_windows() {
  const char* windows = std::getenv("VAVUVEVE_APP_WINDOWS");
  return windows != nullptr && *windows != '\0';
}

std::string current_folder_of_app(const std::string& dir) {
  if (!app_is_windows()) {
    return dir;
  }
  std::string folder = "Z:" + dir;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  return folder;
}

bool app_runs_alone() {
#ifdef E2E_APP_SANITIZED
  return false;
#else
  const char* custom = std::getenv("VAVUVEVE_APP");
  return custom == nullptr || *custom == '\0';
#endif
}

std::string console_text(const std::string& text) {
  const char* crlf = std::getenv("VAVUVEVE_CONSOLE_CRLF");
  if (crlf == nullptr || *crlf == '\0') {
    return text;
  }
  std::string converted;
  for (char c : text) {
    if (c == '\n') {
      converted += '\r';
    }
    converted += c;
  }
  return converted;
}

std::string progress_lines(int first_slot, int last_slot, int total) {
  std::string lines;
  for (int slot = first_slot; slot <= last_slot; ++slot) {
    lines += "\r  Processing user #" + std::to_string(slot) + " of " +
             std::to_string(total) + "...";
  }
  return lines;
}

Today::Today() : now(static_cast<std::int64_t>(std::time(nullptr))) {
  constexpr std::int64_t kDay = 86400;
  std::int64_t offset = (6 * 3600 - now % kDay + kDay) % kDay;
  if (offset > kDay / 2) {
    offset -= kDay;
  }
  const std::int64_t east = offset < 0 ? -offset : offset;
  char zone[32];
  // POSIX TZ offsets count west of Greenwich: "-" is east.
  std::snprintf(zone, sizeof zone, "XYZ%c%02d:%02d:%02d",
                offset >= 0 ? '-' : '+', static_cast<int>(east / 3600),
                static_cast<int>(east / 60 % 60), static_cast<int>(east % 60));
  tz = zone;
  local_day = (now + offset) / kDay;
}

std::string Today::date_before(int days) const {
  const dates::CivilDate date = dates::civil_from_days(local_day - days);
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.month, date.day,
                static_cast<int>(date.year % 100));
  return text;
}

std::uint32_t Today::logon_before(int days) const {
  return static_cast<std::uint32_t>(now - days * std::int64_t{86400} - 7200);
}

int python_status(const TempDir& dir, const std::string& script,
                  const std::string& arguments, std::string* output) {
  dir.write("check.py", script);
  const std::string command = "/usr/bin/python3 '" + dir / "check.py" + "' " +
                              arguments + " >'" + dir / "check.out" + "' 2>&1";
  const int status = std::system(command.c_str());
  if (output != nullptr) {
    *output = dir.read("check.out");
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool under_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) != "" && std::string(ci) != "0" &&
         std::string(ci) != "false";
}

Bytes three_users() {
  const bbs_builder::User user;
  return bbs_builder::user_list({user, user, user});
}

bool make_sample_board(const std::string& dir, long records) {
  if (records > 0) {
    return make_sample_board_with(dir, {"--records", std::to_string(records)});
  }
  return make_sample_board_with(dir, {});
}

bool make_sample_board_with(const std::string& dir,
                            const std::vector<std::string>& options) {
  std::string command = std::string(SAMPLE_TOOL_PATH);
  for (const std::string& option : options) {
    command += " " + option;
  }
  command += " '" + dir + "'";
  return std::system(command.c_str()) == 0;
}

}  // namespace e2e
