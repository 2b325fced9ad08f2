// Reads a board file: the board's colour-coded text (the byte 0x03 and a
// digit select the colour of the text after it), which may also carry the
// ANSI escape sequences of ANSI art and end with a SAUCE record. The text may
// come in pieces cut anywhere; what the reader finds is handed on as it is
// found, as stretches of text in one style, in CP437 with nothing in it that
// could drive a terminal, and line ends.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "render/colour_state.h"
#include "render/palette.h"

namespace render {

inline constexpr char kColourCode = '\x03';
inline constexpr char kEscapeByte = '\x1b';
inline constexpr int kTabWidth = 8;
// The width of a PC's text screen, which ESC [ n C does not move past.
inline constexpr std::size_t kScreenColumns = 80;
// A larger number in an escape sequence is read as this one.
inline constexpr int kLargestSequenceNumber = 9999;

// What the reader finds, in the order of the text.
class CodedTextSink {
 public:
  virtual ~CodedTextSink() = default;
  // Text in `style`: never empty, CP437 with no control byte (only
  // 0x20-0x7E and 0x80-0xFF), one column a byte. Consecutive calls may carry
  // the same style: where one stretch of text ends and the next begins
  // depends on how the input was cut, and means nothing.
  virtual void add_text(const Style& style, std::string_view cp437) = 0;
  // A line end: the text after it is on the next line.
  virtual void end_line() = 0;
};

// The text's style is a ColourState: digit 0 on black at the start, changed
// by colour codes and SGR sequences alike, and carried across line ends.
//
// A 0x03 that no digit follows is dropped, the byte after it read as usual.
// LF ends a line (so do CR LF). TAB becomes spaces up to the next multiple of
// kTabWidth columns, and ESC [ n C (n 1 when left out or 0) n spaces, but
// none past column kScreenColumns, where a PC's cursor stops: both move over
// the cells of a screen that shows black there, so the spaces are on black
// and do not blink, in the foreground of the moment. (The stop also keeps a
// few bytes of input from becoming many thousand spaces.) ESC [ params m
// changes the style (see ColourState::apply_sgr) when its parameters are
// plain numbers and semicolons. Every other escape sequence is dropped
// whole: any other CSI (ESC [, parameter bytes 0x30-0x3F, intermediates
// 0x20-0x2F, a final byte 0x40-0x7E), the strings OSC, DCS, SOS, PM and APC
// (ESC ] P X ^ _, up to BEL or ESC \), and ESC, intermediates and a final
// byte 0x30-0x7E. A byte that cannot go on a sequence ends it unfinished and
// dropped, and is then read as usual (an ESC starts a new one), so that a
// broken sequence cannot swallow the text: a control byte or DEL anywhere,
// and 0x80-0xFF anywhere but in a string, which takes them as characters.
// Every other control byte, CR among them, and DEL are dropped. The bytes
// 0x80-0xFF are CP437 characters, one column each.
//
// A SAUCE record at the end (see sauce.h) is not read as text: from a 0x1A
// on, the reader holds the bytes back, at most kSauceMostTailBytes of them,
// until it knows whether they end the text as a SAUCE record. Held bytes
// that turn out to be no record are read as usual (the 0x1A dropped as a
// control byte).
//
// The reader takes text, colour codes, line ends and whole escape sequences
// in one loop (ReadPath::kTightLoop) and falls back on reading a byte at a
// time in its mode for the rest; ReadPath::kPlain reads every byte so. Both
// find the same. ReadPath::kTightLoopStyleless is the tight loop for a sink
// that does not look at the style: the text between line ends, tabs and
// escape sequences comes in one stretch (up to kGatheredBytes at a time),
// with the colour codes and dropped bytes inside it left out; the colours
// that codes and SGR sequences select need not be followed, and mostly are
// not, so that the style a stretch carries means nothing. Its text and line
// ends are the other paths' text and line ends.
enum class ReadPath { kTightLoop, kPlain, kTightLoopStyleless };

// The path the program reads with. The tight loop spares the dispatch on the
// mode at every code and sequence (benchmark case coded_text_loop); built
// with VAVUVEVE_PLAIN_CODED_TEXT_LOOP, the program reads plainly.
inline constexpr ReadPath kProgramReadPath =
    VAVUVEVE_PLAIN_CODED_TEXT_LOOP ? ReadPath::kPlain : ReadPath::kTightLoop;

// The path the program reads with for a sink that does not look at the
// style. A stretch of text for each run of text and codes, rather than one
// for each colour, spares the sink its work for each stretch (benchmark case
// gathered_text); built with VAVUVEVE_PLAIN_GATHERED_TEXT, such a sink is
// read as any other.
inline constexpr ReadPath kProgramStylelessReadPath =
    VAVUVEVE_PLAIN_GATHERED_TEXT || VAVUVEVE_PLAIN_CODED_TEXT_LOOP
        ? kProgramReadPath
        : ReadPath::kTightLoopStyleless;

// At most this many bytes of text in one stretch on the styleless path.
inline constexpr std::size_t kGatheredBytes = 4096;

class CodedTextReader {
 public:
  // `palette` and `sink` must outlive the reader.
  CodedTextReader(const Palette& palette, CodedTextSink& sink,
                  ReadPath path = kProgramReadPath)
      : sink_(sink),
        colour_(palette),
        style_(colour_.style()),
        sequence_(colour_),
        path_(path) {}

  // Reads the next piece of the text. A piece may end anywhere, between a
  // 0x03 and its digit or inside an escape sequence as well: what the pieces
  // give together is what the whole text would give.
  void read(std::string_view piece);

  // Reads what was held back for a SAUCE record that the text did not end
  // with. Called once, after the last piece; an escape sequence left
  // unfinished is dropped.
  void finish();

 private:
  enum class Mode {
    kText,
    kAfterCode,           // a 0x03
    kEscape,              // an ESC
    kEscapeIntermediate,  // an ESC and intermediate bytes
    kControlSequence,     // ESC [ and what followed
    kControlString,       // ESC ] (or P X ^ _) and what followed
  };

  // Holds back the start of `bytes` (which starts with a 0x1A when nothing
  // is held); returns how many bytes it took.
  std::size_t hold(std::string_view bytes);
  // Reads the held bytes before the next 0x1A after the first, or all of
  // them when there is none: the first cannot start a SAUCE record.
  void release_first_mark();

  // Reads bytes that hold no SAUCE record.
  void read_bytes(std::string_view bytes);
  // Reads what `bytes` (not empty) starts with in the current mode; returns
  // how many bytes it took, 0 when the mode ended and the byte is to be
  // read again.
  std::size_t read_next(std::string_view bytes);
  std::size_t read_text(std::string_view bytes);
  // The tight loop: as read_text, and colour codes and escape sequences
  // that end inside `bytes` as well, until a byte leaves it in another mode
  // or `bytes` ends; `kStyleless` on the styleless path. Each of the two is
  // a function of its own, so that the optimiser inlines the reading of
  // escape sequences into both (inlined where the mode is read, the two
  // left it no room for that, and every form's ANSI art was the slower).
  template <bool kStyleless>
  [[gnu::noinline]] std::size_t read_text_tightly(std::string_view bytes);
  // On the styleless path: hands on the text of `bytes` from `at` on, up to
  // the first byte that is neither text, a colour code with its digit nor a
  // dropped control byte (or a code that `bytes` ends with); returns where
  // that byte is, or the size of `bytes`. Out of line too: inlined, it costs
  // ANSI art more than it spares a report.
  [[gnu::noinline]] std::size_t gather_text(std::string_view bytes,
                                            std::size_t at);
  // Reads the escape sequence that `bytes` starts with, from after its ESC,
  // as far as it goes in `bytes`; returns how many bytes it took.
  std::size_t read_sequence(std::string_view bytes);
  std::size_t read_printable(std::string_view bytes);
  void read_control_byte(char c);
  std::size_t read_after_code(char c);
  std::size_t read_after_escape(char c);
  std::size_t read_escape_intermediate(char c);
  std::size_t read_control_sequence(char c);
  std::size_t read_control_string(char c);
  // False on the styleless path, which passes over the colours that codes
  // in its stretches and SGR sequences select.
  bool follows_colours() const {
    return path_ != ReadPath::kTightLoopStyleless;
  }
  // `digit` must be '0'-'9'.
  void select_digit(char digit);
  void start_control_sequence();
  void end_parameter();
  void end_control_sequence(char final_byte);
  // `count` spaces on black, in the foreground of the moment.
  void add_spaces(std::size_t count);

  CodedTextSink& sink_;
  ColourState colour_;
  Style style_;  // colour_.style(), kept for each stretch of text
  Mode mode_ = Mode::kText;
  std::size_t column_ = 0;  // of the line, for tabs

  // The control sequence being read.
  SgrSequence sequence_;
  int number_ = 0;  // the parameter being read
  int first_parameter_ = 0;
  bool first_parameter_read_ = false;
  bool plain_parameters_ = true;  // digits and semicolons alone

  // What is held back for a SAUCE record: held_.substr(held_from_).
  std::string held_;
  std::size_t held_from_ = 0;
  bool holding_ = false;

  ReadPath path_;
  // The text being gathered on the styleless path.
  std::array<char, kGatheredBytes> gathered_;
};

}  // namespace render
