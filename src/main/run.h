// The whole run, from the banner to the exit status.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace vavuveve {

// `arguments` are the command-line arguments after the program's name. Returns
// the process exit status (see ExitStatus).
int run(const std::vector<std::string>& arguments, platform::Platform& platform,
        platform::Console& console);

}  // namespace vavuveve
