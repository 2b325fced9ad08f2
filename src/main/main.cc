// VAVUveve: user statistics for a DOS BBS, written as a colour-coded report.
#include <string>
#include <vector>

#include "main/run.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  platform::prepare_standard_streams();
  platform::HostPlatform host;
  platform::HostConsole out(platform::StandardStream::kOutput);
  platform::HostConsole errors(platform::StandardStream::kError);
  const std::vector<std::string> arguments =
      platform::command_line_arguments(argc, argv);
  const int status = vavuveve::run(arguments, host, {out, errors});
  out.flush();
  errors.flush();
  return status;
}
