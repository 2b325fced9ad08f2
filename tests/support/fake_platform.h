// In-memory stand-ins for the platform: files and console, with switches that
// make opens and writes fail. The clock and local time are in fake_time.h.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace testing_support {

using Bytes = std::vector<unsigned char>;

class FakePlatform : public platform::Platform {
 public:
  // Inputs by exact name.
  std::map<std::string, Bytes> files;
  // When set, reads of that input return at most this many bytes at a time.
  std::size_t read_chunk = static_cast<std::size_t>(-1);
  bool fail_length = false;
  // When set, the input of that name fails to read past this many bytes,
  // with this reason.
  std::map<std::string, std::size_t> read_limit;
  // Called at each read of an input, before it: a test can throw from it.
  std::function<void()> before_read;
  bool fail_report_open = false;
  // Called as the report is opened, before anything else happens.
  std::function<void()> before_report_open;
  bool fail_report_write = false;
  bool fail_report_close = false;
  bool fail_history_open = false;
  // When set, every append to a history fails, adding nothing.
  bool fail_history_append = false;
  // When set, a history's reads of these bytes [first, last) fail; those
  // after them can be read.
  std::optional<std::pair<std::size_t, std::size_t>> history_unreadable;

  // What happened, in order: "open-input NAME", "open-report NAME",
  // "close-report", "enter NAME", "open-history NAME", "append-history NAME".
  // The reasons the fakes give for their failures.
  static constexpr const char* kMissing = "No such file or directory";
  static constexpr const char* kReadFailed = "Input/output error";
  static constexpr const char* kOpenRefused = "Permission denied";
  static constexpr const char* kWriteFailed = "No space left on device";
  std::vector<std::string> events;
  // The names opened with open_board_input, in order (their events are
  // "open-input NAME" too).
  std::vector<std::string> board_inputs;
  // The report's bytes, per name, as written.
  std::map<std::string, std::string> reports;
  // The histories' bytes, per name: set one to give a run its old lines; an
  // open adds an empty one, and each append adds its bytes.
  std::map<std::string, std::string> histories;

  // The folders change_directory can enter, by exact name. Entering one
  // leaves the files where they are: the events tell the order.
  std::vector<std::string> folders;
  // "enter NAME" is its event.
  platform::Entered change_directory(const std::string& name) override;
  platform::Opened<platform::InputFile> open_input_file(
      const std::string& path) override;
  // Found by exact name, as open_input_file finds it.
  platform::Opened<platform::InputFile> open_board_input(
      const std::string& path) override;
  // Standard input is the input named "-" in `files`.
  platform::Opened<platform::InputFile> open_standard_input() override;
  // Refused as the same file when a report or a history of that exact
  // name was opened before. `how` is kept in report_openings.
  platform::Opened<platform::ReportFile> open_report_file(
      const std::string& name, const platform::ReportOpening& how) override;
  std::vector<platform::ReportOpening> report_openings;
  // Refused, as the real platforms refuse it, when `name` is an input this
  // fake has opened or a history opened before; a report is refused too when
  // its name is an opened history's. The file reads what `histories` held
  // for the name when it was opened.
  platform::Opened<platform::HistoryFile> open_history_file(
      const std::string& name) override;
  // Standard output is the report named "-" in `reports`; a second one is
  // refused as the same file.
  platform::Opened<platform::ReportFile> open_standard_output(
      platform::OutputText text, const std::string& name) override;
  // What open_standard_output was told.
  std::optional<platform::OutputText> standard_output_text;
  std::optional<std::string> unreadable_time_zone() const override {
    return unreadable_tz;
  }
  std::optional<std::string> unreadable_tz;
  // The environment, by name; a variable set to "" counts as unset, as on
  // the real platforms.
  std::map<std::string, std::string> variables;
  std::optional<std::string> environment(
      const std::string& name) const override;
  // What standard_error_is_journal() says.
  bool errors_are_journal = false;
  bool standard_error_is_journal() const override { return errors_are_journal; }
  // What current_folder() says.
  std::string folder = "/bbs";
  std::string current_folder() const override { return folder; }

 private:
  // The inputs opened, by name.
  std::set<std::string> opened_inputs_;
  // The files the run writes, by the name they were opened under ("-" for
  // standard output).
  std::set<std::string> written_;
};

class StringConsole : public platform::Console {
 public:
  explicit StringConsole(bool terminal = false) : terminal_(terminal) {}
  void write(std::string_view text) override { pending_.append(text); }
  platform::Done flush() override {
    text_ += pending_;
    pending_.clear();
    ++flushes_;
    return {};
  }
  bool is_terminal() const override { return terminal_; }

  // Everything written, flushed or not.
  std::string text() const { return text_ + pending_; }
  // What a terminal would have shown by now.
  const std::string& flushed() const { return text_; }
  int flushes() const { return flushes_; }

 private:
  bool terminal_;
  std::string text_;
  std::string pending_;
  int flushes_ = 0;
};

}  // namespace testing_support
