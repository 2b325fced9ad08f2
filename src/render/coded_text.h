// Reads the board's colour-coded text: the byte 0x03 and a digit select the
// colour of the text after it. The text may come in pieces cut anywhere; what
// the reader finds is handed on as it is found, as stretches of text in one
// colour digit, in UTF-8 with nothing in it that could drive a terminal, and
// line ends.
#pragma once

#include <cstddef>
#include <string_view>

namespace render {

inline constexpr char kColourCode = '\x03';
inline constexpr int kTabWidth = 8;

// What the reader finds, in the order of the text.
class CodedTextSink {
 public:
  virtual ~CodedTextSink() = default;
  // Text in colour digit `digit` (0-9): never empty, UTF-8, no control
  // characters. Consecutive calls may carry the same digit: where one
  // stretch of text ends and the next begins depends on how the input was
  // cut, and means nothing.
  virtual void add_text(int digit, std::string_view utf8) = 0;
  // A line end: the text after it is on the next line.
  virtual void end_line() = 0;
};

// The colour digit is 0 at the start and carries across line ends. A 0x03
// that no digit follows is dropped, the byte after it read as usual. LF ends
// a line (so do CR LF); every other control byte, CR and ESC among them, is
// dropped, except TAB, which becomes spaces up to the next multiple of
// kTabWidth columns. The bytes 0x80-0xFF are CP437 characters, one column
// each.
class CodedTextReader {
 public:
  // `sink` must outlive the reader.
  explicit CodedTextReader(CodedTextSink& sink) : sink_(sink) {}

  // Reads the next piece of the text. A piece may end anywhere, between a
  // 0x03 and its digit as well: what the pieces give together is what the
  // whole text would give. (A CR needs nothing carried over: it is dropped
  // wherever it stands.)
  void read(std::string_view piece);

 private:
  // Reads what `bytes` (not empty) starts with: one byte, or a stretch of
  // printable ASCII handed on whole; returns how many bytes it took.
  std::size_t read_next(std::string_view bytes);
  std::size_t read_plain(std::string_view bytes);
  void read_tab();
  void read_high(unsigned char byte);

  CodedTextSink& sink_;
  int digit_ = 0;
  bool after_code_ = false;  // the last byte read was a 0x03
  std::size_t column_ = 0;   // of the line, for tabs
};

}  // namespace render
