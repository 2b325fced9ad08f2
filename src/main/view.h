// --view: a colour-coded file of the board, or ANSI art, shown on standard
// output in a form of its own, a piece at a time.
#pragma once

#include "main/consoles.h"
#include "main/options.h"
#include "platform/platform.h"

namespace vavuveve {

// Shows options.view_file; returns the exit status. A read that fails
// leaves what was shown before it, cut short.
int view_file(const Options& options, platform::Platform& platform,
              Consoles& consoles);

}  // namespace vavuveve
