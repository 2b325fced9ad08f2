#include "platform/buffered_console.h"

namespace platform {

void BufferedConsole::write(std::string_view text) {
  if (text.size() > buffer_.size() - used_) {
    flush();
  }
  if (text.size() >= buffer_.size()) {
    hand_on(text);
  } else {
    text.copy(buffer_.data() + used_, text.size());
    used_ += text.size();
  }
}

void BufferedConsole::flush() {
  if (used_ > 0) {
    hand_on(std::string_view(buffer_.data(), used_));
    used_ = 0;
  }
}

void BufferedConsole::hand_on(std::string_view text) {
  std::optional<std::string> failure = deliver(text);
  if (failure && error_.empty()) {
    error_ = std::move(*failure);
  }
}

}  // namespace platform
