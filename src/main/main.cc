// VAVUveve: user statistics for a DOS BBS, written as a colour-coded report.
#include <string>
#include <vector>

#include "main/run.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  platform::prepare_standard_streams();
  platform::HostPlatform host;
  platform::HostConsole console;
  const std::vector<std::string> arguments =
      platform::command_line_arguments(argc, argv);
  const int status = vavuveve::run(arguments, host, console);
  console.flush();
  return status;
}
