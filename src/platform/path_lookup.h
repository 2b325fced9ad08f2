// Finding DOS-style names (any letter case, backslash separators) on a
// case-sensitive POSIX file system.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_path.h"  // equal_ignoring_ascii_case

namespace platform {

// What the bytes of a name stand for.
enum class NameEncoding {
  kHost,   // the host's own names, such as one typed on the command line
  kCp437,  // CP437 text: a name from the board's own files
};

// True when `host_name`, in UTF-8, spells the characters of `cp437_name`,
// each in either letter case where the other case is one simple step away:
// the ASCII letters, the Latin-1 letters (Ü and ü) and the Greek ones (Σ and
// σ). Locale-independent on purpose.
bool equal_as_cp437_text(std::string_view host_name,
                         std::string_view cp437_name);

// True when find_path() may take the directory entry `entry` for the part
// `part` of a name in `encoding`: the two equal ignoring ASCII case, or for
// CP437 also as equal_as_cp437_text() matches them.
bool matches_part(std::string_view entry, std::string_view part,
                  NameEncoding encoding);

// The host path for a DOS-style path: backslashes and slashes both separate
// its parts, and each part that does not exist under its exact name is
// replaced by an entry of its directory that matches it ignoring ASCII case
// (the first such entry in byte order, when several do). A part in CP437
// that matches nothing so is looked for as its characters in UTF-8, as a DOS
// emulator that maps code pages names it on the host: under that name, else
// as equal_as_cp437_text() matches. Parts that match nothing are kept as
// they are, so opening the result fails as it should.
std::string find_path(std::string_view dos_path,
                      NameEncoding encoding = NameEncoding::kHost);

}  // namespace platform
