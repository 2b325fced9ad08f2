#include "e2e/e2e_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace fs = std::filesystem;

namespace {

std::vector<std::string> app_command() {
  const char* custom = std::getenv("VAVUVEVE_APP");
  if (custom == nullptr || *custom == '\0') {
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

// In the child: set up standard output and the environment, then exec.
[[noreturn]] void exec_child(const std::string& dir,
                             std::vector<std::string> argv, int out_fd,
                             const RunOptions& options) {
  if (chdir(dir.c_str()) != 0) {
    _exit(126);
  }
  switch (options.stdout_mode) {
    case Stdout::kCaptured:
      dup2(out_fd, STDOUT_FILENO);
      break;
    case Stdout::kClosed:
      close(STDOUT_FILENO);
      break;
    case Stdout::kFull: {
      const int full = open("/dev/full", O_WRONLY);
      dup2(full, STDOUT_FILENO);
      break;
    }
  }
  if (out_fd != STDOUT_FILENO) {
    close(out_fd);
  }
  if (options.tz.empty()) {
    unsetenv("TZ");
  } else {
    setenv("TZ", options.tz.c_str(), 1);
  }
  std::vector<char*> args = c_strings(argv);
  execvp(args[0], args.data());
  _exit(127);
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "vavuveve-e2e-XXXXXX");
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  // Tests may take permissions away; give them back so all can go.
  allow_all();
  std::error_code error;
  fs::remove_all(path_, error);
}

void TempDir::allow_all() const {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(path_, error);
       !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                    error);
  }
}

void TempDir::write(const std::string& name, const Bytes& bytes) const {
  const fs::path file = fs::path(path_) / name;
  fs::create_directories(file.parent_path());
  if (!bbs_builder::write_file(file.string(), bytes)) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

void TempDir::write(const std::string& name, const std::string& text) const {
  write(name, Bytes(text.begin(), text.end()));
}

void TempDir::make_dir(const std::string& name) const {
  fs::create_directories(fs::path(path_) / name);
}

bool TempDir::exists(const std::string& name) const {
  return fs::exists(fs::path(path_) / name);
}

std::string TempDir::read(const std::string& name) const {
  return read_file((fs::path(path_) / name).string());
}

std::vector<std::pair<std::string, std::string>> TempDir::snapshot() const {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(path_)) {
    if (entry.is_regular_file()) {
      files.emplace_back(fs::relative(entry.path(), path_).string(),
                         read_file(entry.path().string()));
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

RunResult run_app(const std::string& dir, const std::vector<std::string>& args,
                  const RunOptions& options) {
  std::vector<std::string> argv = app_command();
  argv.insert(argv.end(), args.begin(), args.end());
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    exec_child(dir, argv, pipe_fds[1], options);
  }
  close(pipe_fds[1]);
  RunResult result;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    result.console.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
  }
  return result;
}

bool app_is_windows() {
  const char* windows = std::getenv("VAVUVEVE_APP_WINDOWS");
  return windows != nullptr && *windows != '\0';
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

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

bool make_sample_board(const std::string& dir, long records) {
  std::string command = std::string(SAMPLE_TOOL_PATH);
  if (records > 0) {
    command += " --records " + std::to_string(records);
  }
  command += " '" + dir + "'";
  return std::system(command.c_str()) == 0;
}

}  // namespace e2e
