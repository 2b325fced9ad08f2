// Texts that reach a form as UTF-8 from outside the board's files, such as a
// file's name, made safe to put out.
#pragma once

#include <string>
#include <string_view>

namespace render {

// `bytes` with each valid UTF-8 sequence kept, each byte that starts no valid
// one shown as U+FFFD, and the control characters (C0, DEL and C1) dropped.
std::string safe_utf8(std::string_view bytes);

}  // namespace render
