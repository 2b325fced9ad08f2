// In-memory stand-ins for the platform: files, console, clocks and local
// time, with switches that make opens and writes fail.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace testing_support {

using Bytes = std::vector<unsigned char>;

class FakeClock : public platform::Clock {
 public:
  explicit FakeClock(std::int64_t now = 0) : now_(now) {}
  std::int64_t now() const override { return now_; }
  void set_now(std::int64_t now) { now_ = now; }

 private:
  std::int64_t now_;
};

// Local time that is UTC shifted by a fixed offset (no daylight saving), with
// mktime's normalisation of months and days.
platform::LocalMidnight fixed_offset_midnight(std::int64_t utc_offset_seconds);

// A monotonic clock that moves on by one millisecond at each reading and
// gives the new value; `set` puts it where a test wants it.
class FakeMilliseconds {
 public:
  void set(std::int64_t ms) { *ms_ = ms; }
  // Readings through this function share the clock.
  platform::MonotonicMilliseconds function() const {
    return [ms = ms_] { return ++*ms; };
  }

 private:
  std::shared_ptr<std::int64_t> ms_ = std::make_shared<std::int64_t>(0);
};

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
  FakeClock fake_clock;
  // The zone's rule: UTC unless a test sets another.
  platform::LocalMidnight midnight_rule = fixed_offset_midnight(0);
  FakeMilliseconds fake_milliseconds;

  // What happened, in order: "open-input NAME", "open-report NAME",
  // "close-report", "enter NAME".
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
  platform::Opened<platform::ReportFile> open_report_file(
      const std::string& name) override;
  // Standard output is the report named "-" in `reports`.
  platform::Opened<platform::ReportFile> open_standard_output(
      platform::OutputText text) override;
  std::int64_t utc_offset_at(std::int64_t) const override {
    return utc_offset_seconds;
  }
  std::int64_t utc_offset_seconds = 0;
  // What open_standard_output was told.
  std::optional<platform::OutputText> standard_output_text;
  const platform::Clock& clock() const override { return fake_clock; }
  platform::LocalMidnight local_midnight() const override {
    return midnight_rule;
  }
  platform::MonotonicMilliseconds monotonic_milliseconds() const override {
    return fake_milliseconds.function();
  }
  std::optional<std::string> unreadable_time_zone() const override {
    return unreadable_tz;
  }
  std::optional<std::string> unreadable_tz;
  // The environment, by name; a variable set to "" counts as unset, as on
  // the real platforms.
  std::map<std::string, std::string> variables;
  std::optional<std::string> environment(
      const std::string& name) const override;
};

class StringConsole : public platform::Console {
 public:
  explicit StringConsole(bool terminal = false) : terminal_(terminal) {}
  void write(std::string_view text) override { pending_.append(text); }
  void flush() override {
    text_ += pending_;
    pending_.clear();
    ++flushes_;
  }
  bool is_terminal() const override { return terminal_; }
  std::string error() const override { return {}; }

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
