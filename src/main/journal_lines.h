// Lines on standard error as the journal reads them when standard error is
// the journal (systemd's JOURNAL_STREAM): each starts with its priority, as
// sd-daemon(3) writes it.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vavuveve {

// The priorities a line on standard error is given.
enum class Priority : char {
  kFailure = '3',  // a failure's reason (LOG_ERR)
  kWarning = '4',  // the run goes on, but something is amiss (LOG_WARNING)
  kText = '6',     // the console's text, sent aside (LOG_INFO)
};

// Standard error, shared by the consoles that write it at each priority: a
// line is given the priority of the console that starts it.
class JournalLines {
 public:
  explicit JournalLines(platform::Console& errors) : errors_(errors) {}
  void write(std::string_view text, Priority priority);
  platform::Console& errors() { return errors_; }
  const platform::Console& errors() const { return errors_; }

 private:
  platform::Console& errors_;
  bool at_line_start_ = true;
  Priority open_line_ = Priority::kText;  // the last line's, once one began
};

// One priority's way onto standard error.
class JournalConsole : public platform::Console {
 public:
  JournalConsole(JournalLines& lines, Priority priority)
      : lines_(lines), priority_(priority) {}
  void write(std::string_view text) override { lines_.write(text, priority_); }
  platform::Done flush() override { return lines_.errors().flush(); }
  bool is_terminal() const override { return lines_.errors().is_terminal(); }

 private:
  JournalLines& lines_;
  Priority priority_;
};

}  // namespace vavuveve
