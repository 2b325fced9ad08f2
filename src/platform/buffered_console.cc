#include "platform/buffered_console.h"

#include <utility>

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

Done BufferedConsole::flush() {
  if (used_ > 0) {
    hand_on(std::string_view(buffer_.data(), used_));
    used_ = 0;
  }
  return failure_;
}

void BufferedConsole::hand_on(std::string_view text) {
  Done delivered = deliver(text);
  if (failure_.ok()) {
    failure_ = std::move(delivered);
  }
}

}  // namespace platform
