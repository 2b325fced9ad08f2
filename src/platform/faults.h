// A seam for tests: the calls of the system that a platform makes through it
// can be made to fail, a chosen call at a time, as a full disk or a failing
// device would make them fail. The program's own platform is made without
// one and calls the system directly.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// The calls a test can make fail, on the files the run writes and reads.
enum class SystemCall {
  kWrite,   // a write to a report's new file or to standard output
  kSync,    // a flush of a file or a folder to the disk
  kRename,  // putting a new report in place
  kAppend,  // adding to the history
  kRead,    // a read of an input or of the history
};

class Faults {
 public:
  virtual ~Faults() = default;
  // Whether this call, on the file at the host path `path`, is to fail:
  // then the system's code it fails with (errno on POSIX, a Windows error
  // code there).
  virtual std::optional<int> failure(SystemCall call,
                                     std::string_view path) = 0;
};

// The code `call` is to fail with, if `faults` says it is to.
inline std::optional<int> injected(Faults* faults, SystemCall call,
                                   std::string_view path) {
  return faults == nullptr ? std::nullopt : faults->failure(call, path);
}

}  // namespace platform
