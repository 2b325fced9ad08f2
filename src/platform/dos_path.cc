#include "platform/dos_path.h"

#include <algorithm>

#include "messages/reasons.h"

namespace platform {

bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

char upper_case(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool has_drive(std::string_view name) {
  return name.size() >= 2 && is_ascii_letter(name[0]) && name[1] == ':';
}

// A root ("/", "C:\") keeps its separator; any other folder gets one.
std::string join(std::string_view folder, std::string_view rest) {
  std::string path(folder);
  if (!path.empty() && !is_separator(path.back())) {
    path += '/';
  }
  path += rest;
  return path;
}

// The folder a path's last part is in: "A/B" for "A/B/C", "/" for "/C",
// "C:\" for "C:\C", "." for "C".
std::string_view folder_of(std::string_view path) {
  std::size_t end = path.size();
  while (end > 0 && !is_separator(path[end - 1])) {
    --end;
  }
  if (end == 0) {
    return ".";
  }
  while (end > 1 && is_separator(path[end - 1])) {
    --end;
  }
  if (end == 2 && path[1] == ':') {
    end = 3;  // "C:" alone would be the drive's current folder
  }
  return path.substr(0, end);
}

bool holds(const std::string& host_path, Needs needs, const HostNames& host) {
  switch (needs) {
    case Needs::kFile:
      return host.is_file(host_path);
    case Needs::kFolderItself:
      return host.is_folder(host_path);
    case Needs::kFolder:
      break;
  }
  return host.is_folder(std::string(folder_of(host_path)));
}

// The parts of a path below a drive's root with "." and ".." taken as DOS
// takes them: ".." at the root stays there. Joined by slashes.
std::string below_root(std::string_view rest) {
  std::vector<std::string_view> parts;
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !is_separator(rest[end])) {
      ++end;
    }
    const std::string_view part = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (part == ".." && !parts.empty()) {
      parts.pop_back();
    } else if (!part.empty() && part != "." && part != "..") {
      parts.push_back(part);
    }
  }
  std::string path;
  for (const std::string_view part : parts) {
    path += path.empty() ? "" : "/";
    path += part;
  }
  return path;
}

// The name of a folder's last part: "BBS" for "/srv/BBS" or "C:\BBS"; empty
// for a root.
std::string_view last_part(std::string_view folder) {
  if (folder_of(folder).size() >= folder.size()) {
    return {};
  }
  while (!folder.empty() && is_separator(folder.back())) {
    folder.remove_suffix(1);
  }
  const std::size_t separator = folder.find_last_of("/\\");
  return separator == std::string_view::npos ? folder
                                             : folder.substr(separator + 1);
}

// The folders that may stand for the root of a drive, nearest first.
struct DriveRoots {
  std::vector<std::string> folders;
  // Cut at the parent of a folder named as the name's first folder: that
  // board's drive, above which nothing is tried, the path as written neither.
  bool ends_at_a_board = false;
};

// The current folder and its parents, up to the parent of the nearest one
// named `first` (none when `first` is empty).
DriveRoots drive_roots(std::string_view first, const HostNames& host) {
  std::vector<std::string> folders = folder_and_parents(host.current_folder());
  if (first.empty()) {
    return {folders};
  }
  for (std::size_t i = 0; i < folders.size(); ++i) {
    const std::string_view name = last_part(folders[i]);
    if (!name.empty() && host.finds_as(name, first)) {
      folders.resize(std::min(i + 2, folders.size()));
      return {folders, true};
    }
  }
  return {folders};
}

// The first folder of a path below a drive's root ("BBS" of "BBS/DATA/X"),
// empty when the path names no folder.
std::string_view first_folder(std::string_view rest) {
  const std::size_t slash = rest.find('/');
  return slash == std::string_view::npos ? std::string_view()
                                         : rest.substr(0, slash);
}

// The place under the current folder or a parent that holds what `needs`
// asks, the nearest first. When none does: the nearest and the farthest
// place tried if the search ended at a board's drive (see drive_roots), else
// nothing, the path as written being next.
std::optional<HostPath> place_in_run_folders(const std::string& rest,
                                             Needs needs,
                                             const HostNames& host) {
  const DriveRoots roots = drive_roots(first_folder(rest), host);
  std::vector<std::string> tried;
  for (const std::string& folder : roots.folders) {
    tried.push_back(host.find(join(folder, rest)));
    if (holds(tried.back(), needs, host)) {
      return HostPath{tried.back()};
    }
  }
  if (!roots.ends_at_a_board) {
    return std::nullopt;
  }
  return HostPath{tried.front(), {}, {}, {}, tried.back()};
}

// The variable of a drive that nothing placed, if the host has no drive
// of that letter either.
std::string unset_variable(char letter, const std::string& variable,
                           const HostNames& host) {
  return host.has_drive(upper_case(letter)) ? std::string() : variable;
}

// The board's own folders come first; the path as written only when none
// holds the name and no folder of the run is named as the name's first
// folder. A report directly at the drive's root fits every folder, so none
// of them is taken by guess there.
HostPath place_on_drive(std::string_view dos_name, Needs needs,
                        const HostNames& host) {
  const std::string rest = below_root(dos_name.substr(2));
  const std::string variable = drive_variable(dos_name[0]);
  if (const std::optional<std::string> root = host.environment(variable)) {
    return {host.find(join(*root, rest)), variable, *root};
  }
  const bool at_root = first_folder(rest).empty();
  if (needs != Needs::kFolder || !at_root) {
    if (std::optional<HostPath> placed =
            place_in_run_folders(rest, needs, host)) {
      if (!placed->farthest_tried.empty()) {
        placed->unset_variable = variable;
      }
      return *placed;
    }
  }
  std::string as_written = host.find(join(dos_name.substr(0, 3), rest));
  if (needs == Needs::kFolder && at_root && !holds(as_written, needs, host)) {
    return {as_written,
            {},
            {},
            messages::no_folder_for_drive(upper_case(dos_name[0]), variable)};
  }
  return {as_written, {}, {},
          {},         {}, unset_variable(dos_name[0], variable, host)};
}

}  // namespace

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper_case(a[i]) != upper_case(b[i])) {
      return false;
    }
  }
  return true;
}

std::string drive_variable(char letter) {
  return std::string("VAVUVEVE_DRIVE_") + upper_case(letter);
}

std::vector<std::string> folder_and_parents(std::string_view folder) {
  std::vector<std::string> folders;
  while (!folder.empty() && folder != ".") {
    folders.emplace_back(folder);
    const std::string_view parent = folder_of(folder);
    if (parent.size() >= folder.size()) {
      break;  // a root is its own parent
    }
    folder = parent;
  }
  return folders;
}

HostPath host_path(std::string_view dos_name, Needs needs,
                   const HostNames& host) {
  if (!has_drive(dos_name)) {
    return {host.find(dos_name)};
  }
  if (dos_name.size() == 2 || !is_separator(dos_name[2])) {
    return {host.find(dos_name.substr(2))};  // "C:DATA\": the current folder's
  }
  return place_on_drive(dos_name, needs, host);
}

}  // namespace platform
