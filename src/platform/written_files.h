// The files a run writes (its reports and its history), each placed before
// its first byte is written, so that a second name for one of them is seen
// before anything is written: the same file by identity where it exists (a
// hard link, a symbolic link, another letter case), the same folder and name
// where it does not yet.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_path.h"
#include "platform/opened_inputs.h"

namespace platform {

// Where a file the run writes is.
struct WrittenPlace {
  // The file itself, when it exists.
  std::optional<FileId> file;
  // Else the folder it is to be made in, and its name there.
  std::optional<FileId> folder = {};
  std::string name = {};
  // Standard output, whatever it is.
  bool standard_output = false;
};

// Names that do not exist yet are compared as the lookup compares names:
// without regard to the letter case of ASCII letters.
inline bool same_place(const WrittenPlace& a, const WrittenPlace& b) {
  if (a.standard_output && b.standard_output) {
    return true;
  }
  if (a.file && b.file) {
    return a.file->volume == b.file->volume && a.file->index == b.file->index;
  }
  return !a.file && !b.file && a.folder && b.folder &&
         a.folder->volume == b.folder->volume &&
         a.folder->index == b.folder->index &&
         equal_ignoring_ascii_case(a.name, b.name);
}

class WrittenFiles {
 public:
  // The name an earlier file of the run was opened under, when `place` is
  // where that file is; nothing when it is a place of its own.
  std::optional<std::string> named_before(const WrittenPlace& place) const {
    for (const auto& [name, earlier] : files_) {
      if (same_place(place, earlier)) {
        return name;
      }
    }
    return std::nullopt;
  }
  void add(std::string name, WrittenPlace place) {
    files_.emplace_back(std::move(name), std::move(place));
  }

 private:
  std::vector<std::pair<std::string, WrittenPlace>> files_;
};

}  // namespace platform
