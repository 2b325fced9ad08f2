// Finding DOS-style names (any letter case, backslash separators) on a
// case-sensitive POSIX file system.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// True when the two names are equal after folding ASCII letters to one case;
// other bytes must match exactly. Locale-independent on purpose.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

// The host path for a DOS-style path: backslashes and slashes both separate
// its parts, and each part that does not exist under its exact name is
// replaced by an entry of its directory that matches it ignoring ASCII case
// (the first such entry in byte order, when several do). Parts that match
// nothing are kept as they are, so opening the result fails as it should.
std::string find_path(std::string_view dos_path);

}  // namespace platform
