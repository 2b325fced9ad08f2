#include "platform/platform.h"

namespace platform {

std::size_t read_fully(InputFile& file, unsigned char* buffer,
                       std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::size_t got = file.read(buffer + done, size - done);
    if (got == 0) {
      break;
    }
    done += got;
  }
  return done;
}

}  // namespace platform
