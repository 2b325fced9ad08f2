#include "platform/path_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>

namespace platform {
namespace {

char fold_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The entry of `directory` that matches `name` ignoring case, if any.
std::optional<std::string> find_entry(const std::string& directory,
                                      std::string_view name) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) {
    return std::nullopt;
  }
  std::optional<std::string> best;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view candidate = entry->d_name;
    if (equal_ignoring_ascii_case(candidate, name) &&
        (!best || candidate < *best)) {
      best = std::string(candidate);
    }
  }
  closedir(dir);
  return best;
}

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold_ascii(a[i]) != fold_ascii(b[i])) {
      return false;
    }
  }
  return true;
}

std::string find_path(std::string_view dos_path) {
  std::string path;
  // Below a part that matched nothing no entry can match: the rest of the
  // path is kept as written without looking.
  bool looking = true;
  std::size_t pos = 0;
  if (!dos_path.empty() && is_separator(dos_path[0])) {
    path = "/";
    pos = 1;
  }
  while (pos < dos_path.size()) {
    std::size_t end = pos;
    while (end < dos_path.size() && !is_separator(dos_path[end])) {
      ++end;
    }
    const std::string_view part = dos_path.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty()) {
      continue;  // doubled separator
    }
    const std::string directory = path;
    if (!path.empty() && path.back() != '/') {
      path += '/';
    }
    const std::string exact = path + std::string(part);
    if (!looking || part == "." || part == ".." || exists(exact)) {
      path = exact;
    } else if (std::optional<std::string> found = find_entry(directory, part)) {
      path += *found;
    } else {
      path = exact;
      looking = false;
    }
  }
  return path;
}

}  // namespace platform
