#include "main/journal_lines.h"

namespace vavuveve {

// Each line's prefix goes before its first byte, so a line written in pieces
// carries one prefix. A line of another priority ends the open one (the
// progress line has no line end of its own off a terminal), so that it
// starts with its own prefix.
void JournalLines::write(std::string_view text, Priority priority) {
  const char prefix[] = {'<', static_cast<char>(priority), '>'};
  if (!at_line_start_ && !text.empty() && priority != open_line_) {
    errors_.write("\n");
    at_line_start_ = true;
  }
  while (!text.empty()) {
    if (at_line_start_) {
      errors_.write(std::string_view(prefix, sizeof prefix));
    }
    const std::size_t end = text.find('\n');
    const std::size_t length =
        end == std::string_view::npos ? text.size() : end + 1;
    errors_.write(text.substr(0, length));
    open_line_ = priority;
    at_line_start_ = end != std::string_view::npos;
    text.remove_prefix(length);
  }
}

}  // namespace vavuveve
