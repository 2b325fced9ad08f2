// The whole run, from the command line to the exit status.
#pragma once

#include <string>
#include <vector>

#include "main/consoles.h"
#include "platform/platform.h"

namespace vavuveve {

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
