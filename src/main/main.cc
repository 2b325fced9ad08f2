// VAVUveve: user statistics for a DOS BBS, written as a colour-coded report.
#include <new>
#include <string>
#include <vector>

#include "main/run.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  platform::prepare_standard_streams();
  platform::HostConsole out(platform::StandardStream::kOutput);
  platform::HostConsole errors(platform::StandardStream::kError);
  int status = 0;
  try {
    platform::HostPlatform host;
    const platform::HostClock clock;
    // After the platform, which on Windows loads the zone's rules.
    const platform::HostLocalTime local_time;
    const std::vector<std::string> arguments =
        platform::command_line_arguments(argc, argv);
    status = vavuveve::run(arguments, host, {clock, local_time}, {out, errors});
  } catch (const std::bad_alloc&) {
    // Before the run could start: its arguments, or the platform.
    status = vavuveve::tell_out_of_memory({out, errors});
  }
  out.flush();
  errors.flush();
  return status;
}
