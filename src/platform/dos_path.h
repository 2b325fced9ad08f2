// Placing the names a DOS board writes (drive letters, backslashes) on the
// host's file system: the same rules on POSIX and on Windows, over a small
// view of the file system that each platform provides.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform {

// What the host offers the name rules.
class HostNames {
 public:
  virtual ~HostNames() = default;
  // A host path for `path` found whatever its letter case: its parts, split at
  // backslashes and slashes, each the existing entry that matches it (the
  // exact name first); parts that match nothing stay as written.
  virtual std::string find(std::string_view path) const = 0;
  // True when find() takes the host's entry `entry` for the part `part` of
  // a name, as it matches them when the exact name is not there.
  virtual bool finds_as(std::string_view entry,
                        std::string_view part) const = 0;
  virtual bool is_file(const std::string& host_path) const = 0;
  virtual bool is_folder(const std::string& host_path) const = 0;
  // True when the host has drive `letter` (A-Z) of its own: Windows.
  virtual bool has_drive(char letter) const = 0;
  // The current folder, absolute; empty when it cannot be told.
  virtual std::string current_folder() const = 0;
  // An environment variable's value; nothing when it is unset or empty.
  virtual std::optional<std::string> environment(
      const std::string& name) const = 0;
};

// What the place of a name must already hold.
enum class Needs {
  kFile,          // the file itself: an input
  kFolder,        // the folder the file goes in: the report
  kFolderItself,  // a folder the run enters (-C)
};

// A letter of a drive, a DOS switch or a zone's name: A-Z or a-z, whatever
// the locale.
bool is_ascii_letter(char c);

// True when the two names are equal after folding ASCII letters to one case;
// other bytes must match exactly. Locale-independent on purpose.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

// The variable naming the host folder that stands for a drive, e.g.
// VAVUVEVE_DRIVE_C for c: or C:.
std::string drive_variable(char letter);

// The folders that stand, in turn, for the root of a drive a path names
// when no variable does: the current folder and each of its parents.
std::vector<std::string> folder_and_parents(std::string_view folder);

// The host path for a DOS name. A name that starts with a letter and a colon
// names a drive. Its root is the folder in the drive's variable when that is
// set; else the first of the current folder and its parents under which the
// rest of the path holds what `needs` asks, so that a board always finds its
// own folders first. When the rest starts with a folder (FIRST in
// "C:\FIRST\DATA\USER.LST") and the current folder or a parent is named so
// (see HostNames::finds_as), the search ends with the parent of the nearest
// such folder, the drive that board is on: nothing further up is tried, nor
// the path as written, and when none holds the name the answer is the
// nearest place tried (HostPath::farthest_tried the farthest). Else, when no
// folder holds it, the path as written (on Windows the real drive, on POSIX
// a folder named like "C:"). In the rest, ".." at the drive's root stays at
// the root, as on DOS. A report directly at a drive's root is placed only by
// the variable or the path as written: when neither holds its folder the
// answer says why (HostPath::problem). With no separator after the colon
// ("C:DATA\") the rest is relative to the current folder. When nothing fits
// otherwise, the path as written is returned, so that opening it fails as it
// should. Other names are only found (see HostNames::find). The answer names
// the drive's variable when it placed the name.
HostPath host_path(std::string_view dos_name, Needs needs,
                   const HostNames& host);

// Opens a file the run writes (a report, the history) where `name` is
// placed as a report's name is (Needs::kFolder), by `open_at(host path)`,
// unless the name may not be placed at all. The Opened carries the place.
template <typename File, typename OpenAt>
Opened<File> open_placed(const std::string& name, const HostNames& names,
                         OpenAt open_at) {
  const HostPath placed = host_path(name, Needs::kFolder, names);
  if (!placed.problem.empty()) {
    return {nullptr, placed.problem, placed};
  }
  Opened<File> opened = open_at(placed.path);
  opened.host = placed;
  return opened;
}

}  // namespace platform
