// Console text held in a fixed buffer and handed to the device in large
// writes; each platform says how text reaches its device.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

// The two streams a console can stand for.
enum class StandardStream { kOutput, kError };

class BufferedConsole : public Console {
 public:
  explicit BufferedConsole(bool is_terminal) : is_terminal_(is_terminal) {}

  // A text is never split between two deliveries: one that does not fit
  // beside what is held goes after it, and one larger than the buffer goes
  // whole.
  void write(std::string_view text) final;
  Done flush() final;
  bool is_terminal() const final { return is_terminal_; }

 protected:
  // Derived consoles call flush() in their destructors: by the time this
  // class's own destructor runs, deliver() is gone.
  ~BufferedConsole() override = default;

  // Hands text to the device. A console that cannot be written to is no
  // reason to stop the run: the text is dropped, and the first failure kept
  // for flush() to give.
  virtual Done deliver(std::string_view text) = 0;

 private:
  void hand_on(std::string_view text);

  bool is_terminal_;
  Done failure_;
  std::array<char, std::size_t{16} * 1024> buffer_;
  std::size_t used_ = 0;
};

}  // namespace platform
