// Config.dat's bytes, whatever a damaged or foreign file holds: the two texts
// decoded from them, the user list's path they give looked up on a real
// file system, and whole runs of the program that use both texts.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bbs_builder.h"
#include "bbsfiles/config_record.h"
#include "charset/utf8.h"
#include "fuzz_support.h"
#include "main/messages.h"
#include "main/run.h"
#include "platform/path_lookup.h"
#include "support/fake_platform.h"
#include "support/fake_time.h"

namespace {

using fuzz_support::require;
using testing_support::Bytes;
using testing_support::FakePlatform;
using testing_support::StringConsole;

constexpr std::string_view kUserListName = "USER.LST";
// Reads of this size end inside the record and at different points of it.
constexpr std::size_t kShortRead = 1000;

std::filesystem::path sandbox;

void remove_sandbox() {
  std::error_code error;
  std::filesystem::remove_all(sandbox, error);
}

// A folder of its own to look relative paths up in, with names in several
// letter cases and a CP437 name as its bytes and as its characters; the
// lookup only reads, so paths that climb out of it or start at the root are
// harmless. The process stays in its own folder, where libFuzzer keeps its
// corpus.
void make_sandbox() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "vavuveve-fuzz-XXXXXX");
  require(mkdtemp(pattern.data()) != nullptr, "cannot make a sandbox folder");
  sandbox = pattern;
  std::atexit(remove_sandbox);
  const Bytes list = bbs_builder::user_list({bbs_builder::User{}});
  for (const char* file :
       {"DATA/USER.LST", "bbs/Data/User.Lst", "DATEN/M\u00DCLL/USER.LST",
        "daten/m\x9All/user.lst"}) {
    const std::filesystem::path path = sandbox / file;
    std::filesystem::create_directories(path.parent_path());
    require(bbs_builder::write_file(path.string(), list),
            "cannot write the sandbox");
  }
  std::filesystem::create_directories(sandbox / "Data");
}

// The text at `offset` as the record's layout defines it: the bytes up to
// the first NUL or the record's end, those past the file's end counting as
// NUL.
std::string expected_text(const std::uint8_t* data, std::size_t size,
                          std::size_t offset) {
  std::string text;
  for (std::size_t i = offset;
       i < bbsfiles::kConfigRecordSize && i < size && data[i] != 0; ++i) {
    text += static_cast<char>(data[i]);
  }
  return text;
}

bbsfiles::ConfigRecord check_decoding(const Bytes& bytes) {
  const bbsfiles::ConfigRecord config =
      bbsfiles::decode_config_record(bytes.data(), bytes.size());
  require(
      config.data_directory == expected_text(bytes.data(), bytes.size(),
                                             bbsfiles::kDataDirectoryOffset),
      "data directory text");
  require(config.system_name == expected_text(bytes.data(), bytes.size(),
                                              bbsfiles::kSystemNameOffset),
          "system name text");

  FakePlatform fake;
  fake.files["Config.dat"] = bytes;
  fake.read_chunk = kShortRead;
  const bbsfiles::ConfigRecord read =
      bbsfiles::read_config_record(*fake.open_input_file("Config.dat").file)
          .record;
  require(read.data_directory == config.data_directory &&
              read.system_name == config.system_name,
          "reading in short pieces decodes the same texts");
  return config;
}

// The non-empty parts of `path` between any of `separators`.
std::vector<std::string> parts(std::string_view path,
                               std::string_view separators) {
  std::vector<std::string> found;
  std::string part;
  for (const char c : path) {
    if (separators.find(c) == std::string_view::npos) {
      part += c;
    } else if (!part.empty()) {
      found.push_back(part);
      part.clear();
    }
  }
  if (!part.empty()) {
    found.push_back(part);
  }
  return found;
}

// Whether the lookup may have put `host_part` for `dos_part`.
bool may_stand_for(const std::string& host_part, const std::string& dos_part,
                   platform::NameEncoding encoding) {
  return platform::equal_ignoring_ascii_case(host_part, dos_part) ||
         (encoding == platform::NameEncoding::kCp437 &&
          platform::equal_as_cp437_text(host_part, dos_part));
}

// The lookup, run from the sandbox, may change only letter case and
// separators, part for part, and a board's part into its CP437 characters.
void check_lookup(const std::string& dos_path) {
  const bool absolute =
      !dos_path.empty() && (dos_path[0] == '/' || dos_path[0] == '\\');
  const std::string from_sandbox =
      absolute ? dos_path : sandbox.string() + "/" + dos_path;
  const std::vector<std::string> dos_parts = parts(from_sandbox, "/\\");
  for (const platform::NameEncoding encoding :
       {platform::NameEncoding::kHost, platform::NameEncoding::kCp437}) {
    const std::vector<std::string> host_parts =
        parts(platform::find_path(from_sandbox, encoding), "/");
    require(host_parts.size() == dos_parts.size(),
            "the host path has as many parts as the DOS path");
    for (std::size_t i = 0; i < dos_parts.size(); ++i) {
      require(may_stand_for(host_parts[i], dos_parts[i], encoding),
              "each part of the host path stands for the DOS path's");
    }
  }
}

std::string report_title(const std::string& system_name) {
  return "\x03"
         "3System user statistics for \x03"
         "6\xF0\x03"
         "4 " +
         system_name +
         " \x03"
         "6\xF0\x03"
         "0\r\n";
}

// Standard error holds `count` lines, each "VAVUveve: " and then valid
// UTF-8 without a control character: whatever the name, nothing on it can
// split the line or drive a terminal.
void check_reason_lines(const std::string& errors, std::size_t count) {
  std::size_t lines = 0;
  for (std::size_t start = 0; start < errors.size(); ++lines) {
    const std::size_t end = errors.find('\n', start);
    require(end != std::string::npos, "a reason line ends with a line end");
    const std::string line = errors.substr(start, end - start);
    require(line.rfind("VAVUveve: ", 0) == 0,
            "a reason line starts with the program's name");
    require(charset::safe_utf8(line) == line,
            "a reason line holds no control character and no stray byte");
    start = end + 1;
  }
  require(lines == count, "one reason line per failure");
}

// Nothing in `text` that a terminal takes for a command: no control
// character but the line ends, no byte 0x80-0x9F outside UTF-8.
void check_shows_no_controls(std::string_view text) {
  while (!text.empty()) {
    const charset::Utf8Sequence sequence = charset::utf8_sequence_at(text);
    const auto byte = static_cast<unsigned char>(text[0]);
    const bool control = sequence.length > 0
                             ? charset::is_control(sequence.code_point) &&
                                   byte != '\n' && byte != '\r'
                             : byte >= 0x80 && byte <= 0x9F;
    require(!control, "a terminal is shown no control character");
    text.remove_prefix(sequence.length > 0 ? sequence.length : 1);
  }
}

// A run with the user list where the texts say succeeds and shows the name
// byte for byte; without it, the run fails with the path as formed on a
// pipe, without its control characters on a terminal, and with one clean
// reason line on standard error.
void check_run(const Bytes& bytes, const bbsfiles::ConfigRecord& config,
               bool list_there, bool terminal) {
  const std::string user_list_path =
      config.data_directory + std::string(kUserListName);
  FakePlatform fake;
  fake.files["Config.dat"] = bytes;
  if (list_there) {
    fake.files[user_list_path] =
        bbs_builder::user_list(std::vector<bbs_builder::User>(3));
  }
  StringConsole console(terminal);
  StringConsole errors;
  const testing_support::FakeClock clock;
  const testing_support::FixedOffsetLocalTime utc;
  const int status =
      vavuveve::run({"out.ans"}, fake, {clock, utc}, {console, errors});
  check_reason_lines(errors.text(), list_there ? 0 : 1);
  if (terminal) {
    check_shows_no_controls(console.text());
  }
  if (list_there) {
    require(status == 0, "a run with its user list succeeds");
    require(
        fake.reports["out.ans"].rfind(report_title(config.system_name), 0) == 0,
        "the report's title holds the system name as stored");
    return;
  }
  require(status == 1, "a run without its user list fails");
  if (!terminal) {
    require(
        console.text() == std::string(vavuveve::kBanner) +
                              vavuveve::user_list_open_error(user_list_path),
        "on a pipe the user list message names the path as formed");
  }
}

void check_runs(const Bytes& bytes, const bbsfiles::ConfigRecord& config) {
  for (const bool list_there : {true, false}) {
    for (const bool terminal : {false, true}) {
      check_run(bytes, config, list_there, terminal);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  make_sandbox();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const Bytes bytes(data, data + size);
  const bbsfiles::ConfigRecord config = check_decoding(bytes);
  check_lookup(config.data_directory + std::string(kUserListName));
  check_runs(bytes, config);
  return 0;
}
