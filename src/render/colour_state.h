// The colours in which a board file's text shows, and how its colour codes
// and the SGR parameters of its ANSI sequences change them: one state for
// both, so that a file may mix the two.
#pragma once

#include "render/palette.h"

namespace render {

// How a stretch of text shows: its colours, as a PC screen would show them,
// and whether it blinks.
struct Style {
  PcColour foreground = PcColour::kLightGrey;
  PcColour background = PcColour::kBlack;
  bool blink = false;
};

inline bool operator==(const Style& a, const Style& b) {
  return a.foreground == b.foreground && a.background == b.background &&
         a.blink == b.blink;
}
inline bool operator!=(const Style& a, const Style& b) {
  return !(a == b);
}

// The colours that codes and SGR parameters have selected so far. It starts
// as digit 0 on black, as the board starts a text. A colour digit selects
// its palette colour on black and ends bold, blink and reverse, so that a
// text of codes alone shows exactly in its digits' colours. SGR 0 goes back
// to the start.
class ColourState {
 public:
  // `palette` must outlive the state.
  explicit ColourState(const Palette& palette);

  // `digit` must be 0-9.
  void select_digit(int digit);

  // One SGR parameter, as ANSI.SYS reads it: 0 resets; 1 bold, which
  // brightens the foreground (30-37 show as PC colours 8-15); 2 and 22 end
  // bold (a PC shows no faint); 5 and 25 blink on and off; 7 and 27 reverse
  // on and off; 30-37 and 90-97 (bright) the foreground, 39 digit 0's;
  // 40-47 and 100-107 (bright) the background, 49 black. Every other
  // parameter changes nothing.
  void apply_sgr(int parameter);

  // The colours text shows in now: the foreground brightened by bold, then
  // the two swapped if reverse is on.
  Style style() const;

 private:
  const Palette* palette_;
  PcColour foreground_;  // as selected, before bold
  PcColour background_ = PcColour::kBlack;
  bool bold_ = false;
  bool blink_ = false;
  bool reverse_ = false;
};

// The parameters of one SGR sequence, applied in order to a copy of a state
// that takes their effect only if the sequence turns out to be SGR. The
// extended colours 38 and 48 (";5;N" and ";2;R;G;B") are passed over whole,
// so that their numbers are not read as parameters of their own.
class SgrSequence {
 public:
  explicit SgrSequence(const ColourState& start) : state_(start) {}

  // The next parameter; an empty one is 0.
  void add(int parameter);

  const ColourState& state() const { return state_; }

 private:
  ColourState state_;
  bool after_extended_ = false;  // the last parameter was 38 or 48
  int parameters_to_skip_ = 0;   // of an extended colour
};

}  // namespace render
