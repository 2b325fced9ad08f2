// In-memory stand-ins for the platform: files, console and clock, with
// switches that make opens and writes fail.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace testing_support {

using Bytes = std::vector<unsigned char>;

// now() is fixed; local time is UTC shifted by a fixed offset (no daylight
// saving), with mktime's normalisation of months and days.
class FakeClock : public platform::Clock {
 public:
  explicit FakeClock(std::int64_t now = 0, std::int64_t utc_offset_seconds = 0)
      : now_(now), utc_offset_(utc_offset_seconds) {}
  std::int64_t now() const override { return now_; }
  std::int64_t local_midnight(int year, int month, int day) const override;
  std::int64_t monotonic_milliseconds() const override { return ++ms_; }

  void set_now(std::int64_t now) { now_ = now; }
  // Each call of monotonic_milliseconds() moves the clock on by one and
  // returns the new value; this sets where it stands.
  void set_milliseconds(std::int64_t ms) const { ms_ = ms; }

 private:
  std::int64_t now_;
  std::int64_t utc_offset_;
  mutable std::int64_t ms_ = 0;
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
  bool fail_report_open = false;
  // Called as the report is opened, before anything else happens.
  std::function<void()> before_report_open;
  bool fail_report_write = false;
  bool fail_report_close = false;
  FakeClock fake_clock;

  // What happened, in order: "open-input NAME", "open-report NAME",
  // "close-report".
  // The reasons the fakes give for their failures.
  static constexpr const char* kMissing = "No such file or directory";
  static constexpr const char* kReadFailed = "Input/output error";
  static constexpr const char* kOpenRefused = "Permission denied";
  static constexpr const char* kWriteFailed = "No space left on device";
  std::vector<std::string> events;
  // The report's bytes, per name, as written.
  std::map<std::string, std::string> reports;

  platform::Opened<platform::InputFile> open_input_file(
      const std::string& path) override;
  platform::Opened<platform::ReportFile> open_report_file(
      const std::string& name) override;
  const platform::Clock& clock() const override { return fake_clock; }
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
