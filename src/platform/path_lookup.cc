#include "platform/path_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>

#include "charset/cp437.h"

namespace platform {
namespace {

// Whether an entry of a directory stands for a part of a name.
using Matches = bool (*)(std::string_view entry, std::string_view part);

// The letter of the other case, for the letters whose two cases lie 0x20
// apart: ASCII, Latin-1 (without × and ÷) and Greek (without the final
// sigma, which has no capital); anything else is its own.
char32_t other_case(char32_t c) {
  const bool capital = (c >= 'A' && c <= 'Z') ||
                       (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
                       (c >= 0x391 && c <= 0x3A9 && c != 0x3A2);
  const bool small = (c >= 'a' && c <= 'z') ||
                     (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
                     (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2);
  return capital ? c + 0x20 : small ? c - 0x20 : c;
}

// Takes `character`'s UTF-8 off the front of `text`, if it is there. UTF-8
// is a prefix code, so a match is the whole of text's first character.
bool take_character(std::string_view& text, char32_t character) {
  std::string utf8;
  charset::append_utf8(utf8, character);
  if (text.substr(0, utf8.size()) != utf8) {
    return false;
  }
  text.remove_prefix(utf8.size());
  return true;
}

bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The entry of `directory` that `matches` `part`, if any: the first in byte
// order.
std::optional<std::string> find_entry(const std::string& directory,
                                      std::string_view part, Matches matches) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) {
    return std::nullopt;
  }
  std::optional<std::string> best;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view candidate = entry->d_name;
    if (matches(candidate, part) && (!best || candidate < *best)) {
      best = std::string(candidate);
    }
  }
  closedir(dir);
  return best;
}

// The name under which `part` is an entry of `directory` (`path`: the
// directory with its separator), if it is one.
std::optional<std::string> find_part(const std::string& directory,
                                     const std::string& path,
                                     std::string_view part,
                                     NameEncoding encoding) {
  if (exists(path + std::string(part))) {
    return std::string(part);
  }
  if (std::optional<std::string> found =
          find_entry(directory, part, equal_ignoring_ascii_case)) {
    return found;
  }
  if (encoding != NameEncoding::kCp437) {
    return std::nullopt;
  }
  const std::string text = charset::cp437_to_utf8(part);
  if (text == part) {
    return std::nullopt;  // ASCII: nothing new to look for
  }
  if (exists(path + text)) {
    return text;
  }
  return find_entry(directory, part, equal_as_cp437_text);
}

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

bool equal_as_cp437_text(std::string_view host_name,
                         std::string_view cp437_name) {
  for (const char byte : cp437_name) {
    const char32_t character =
        charset::cp437_character(static_cast<unsigned char>(byte));
    if (!take_character(host_name, character) &&
        !take_character(host_name, other_case(character))) {
      return false;
    }
  }
  return host_name.empty();
}

bool matches_part(std::string_view entry, std::string_view part,
                  NameEncoding encoding) {
  return equal_ignoring_ascii_case(entry, part) ||
         (encoding == NameEncoding::kCp437 && equal_as_cp437_text(entry, part));
}

std::string find_path(std::string_view dos_path, NameEncoding encoding) {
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
    std::optional<std::string> found;
    if (looking && part != "." && part != "..") {
      found = find_part(directory, path, part, encoding);
      looking = found.has_value();
    }
    path += found ? *found : std::string(part);
  }
  return path;
}

}  // namespace platform
