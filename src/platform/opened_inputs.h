// The inputs a run has opened, by file identity rather than by name, so that
// the report can be kept off them under any name (a case variant, a link).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace platform {

// What tells two names of one file apart from two files: a device or volume,
// and the file's number on it.
struct FileId {
  std::uint64_t volume;
  std::uint64_t index;
};

class OpenedInputs {
 public:
  void add(FileId id) { ids_.push_back(id); }
  bool contains(FileId id) const {
    return std::any_of(ids_.begin(), ids_.end(), [&](const FileId& input) {
      return input.volume == id.volume && input.index == id.index;
    });
  }
  // For a file whose volume cannot be told: any input with its number.
  bool contains_index(std::uint64_t index) const {
    return std::any_of(ids_.begin(), ids_.end(), [&](const FileId& input) {
      return input.index == index;
    });
  }

 private:
  std::vector<FileId> ids_;
};

// The wait for a report another program holds open, unless --wait says.
inline constexpr std::chrono::milliseconds kDefaultHeldReportWait{30'000};

}  // namespace platform
