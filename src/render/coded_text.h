// Reads the board's colour-coded text: the byte 0x03 and a digit select the
// colour of the text after it. The text comes out as lines of runs, each run
// one stretch of text in one colour digit, in UTF-8 with nothing in it that
// could drive a terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace render {

inline constexpr char kColourCode = '\x03';
inline constexpr int kTabWidth = 8;

// Text in one colour digit: never empty, UTF-8, no control characters.
struct Run {
  int digit = 0;  // 0-9
  std::string text;
};

struct Line {
  std::vector<Run> runs;
  bool ended = false;  // a line end closes it
};

// The lines of `bytes`, every one ended but perhaps the last, which is there
// only if text follows the last line end. The colour digit is 0 at the start
// and carries across line ends. A 0x03 that no digit follows is dropped, the
// byte after it read as usual. LF ends a line (so do CR LF); every other
// control byte, CR and ESC among them, is dropped, except TAB, which becomes
// spaces up to the next multiple of kTabWidth columns. The bytes 0x80-0xFF
// are CP437 characters.
std::vector<Line> parse_coded_text(std::string_view bytes);

}  // namespace render
