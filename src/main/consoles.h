// Where the run's text goes and what it tells the time by, handed to the run
// as a whole and to each of its steps.
#pragma once

#include "dates/local_time.h"
#include "platform/clock.h"
#include "platform/platform.h"

namespace vavuveve {

// Where the run's text goes: its messages and progress line, and the reason
// lines that say why a file failed.
struct Consoles {
  platform::Console& out;
  platform::Console& errors;
  // True when the messages go to standard error as well (the report took
  // standard output): the names they show are then kept free of control
  // characters, as on a terminal.
  bool out_is_errors = false;
  // Where warnings go when not to `errors`: standard error at the journal's
  // warning priority.
  platform::Console* warnings = nullptr;
};

// What the run tells the time by: the clock, and the zone's rules that day
// counts and the JSON report's time follow.
struct TimeSources {
  const platform::Clock& clock;
  const dates::LocalTime& local_time;
};

}  // namespace vavuveve
