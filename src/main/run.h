// The whole run, from the command line to the exit status.
#pragma once

#include <string>
#include <vector>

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
};

// What the run tells the time by: the clock, and the zone's rules that day
// counts and the JSON report's time follow.
struct TimeSources {
  const platform::Clock& clock;
  const dates::LocalTime& local_time;
};

// `arguments` are the command-line arguments after the program's name. Returns
// the process exit status (see ExitStatus). An allocation that fails ends the
// run as tell_out_of_memory() does.
int run(const std::vector<std::string>& arguments, platform::Platform& platform,
        TimeSources time, Consoles consoles);

// Says on the console and on standard error that memory ran out, allocating
// nothing to do so; returns the exit status for it. For a failure before the
// run could start, as well as within it.
int tell_out_of_memory(Consoles consoles);

}  // namespace vavuveve
