// VAVUveve: user statistics for a DOS BBS, written as a colour-coded report.
#include <string>
#include <vector>

#include "main/run.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
  platform::prepare_standard_streams();
  platform::PosixPlatform host;
  platform::PosixConsole console;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const int status = vavuveve::run(arguments, host, console);
  console.flush();
  return status;
}
