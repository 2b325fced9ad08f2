#include "render/coded_text.h"

#include <cstddef>

#include "charset/cp437.h"

namespace render {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// C0 controls and DEL; the bytes 0x80-0xFF are CP437 characters.
bool is_control(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

// Gathers the lines: characters join the current run while the digit stays,
// and a new digit starts a new run with its first character.
class LineBuilder {
 public:
  void select(int digit) { digit_ = digit; }

  void add_character(unsigned char byte) {
    charset::append_cp437_as_utf8(current_run().text, byte);
    ++column_;
  }

  void add_tab() {
    const std::size_t spaces = kTabWidth - column_ % kTabWidth;
    current_run().text.append(spaces, ' ');
    column_ += spaces;
  }

  void end_line() {
    line_.ended = true;
    lines_.push_back(std::move(line_));
    line_ = Line{};
    column_ = 0;
  }

  std::vector<Line> finish() {
    if (!line_.runs.empty()) {
      lines_.push_back(std::move(line_));
    }
    return std::move(lines_);
  }

 private:
  Run& current_run() {
    if (line_.runs.empty() || line_.runs.back().digit != digit_) {
      line_.runs.push_back(Run{digit_, {}});
    }
    return line_.runs.back();
  }

  std::vector<Line> lines_;
  Line line_;
  int digit_ = 0;
  std::size_t column_ = 0;
};

}  // namespace

std::vector<Line> parse_coded_text(std::string_view bytes) {
  LineBuilder lines;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (bytes[i] == kColourCode) {
      if (i + 1 < bytes.size() && is_digit(bytes[i + 1])) {
        lines.select(bytes[++i] - '0');
      }
    } else if (byte == '\n') {
      lines.end_line();
    } else if (byte == '\t') {
      lines.add_tab();
    } else if (!is_control(byte)) {
      lines.add_character(byte);
    }
  }
  return lines.finish();
}

}  // namespace render
