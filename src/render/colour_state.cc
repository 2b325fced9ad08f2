#include "render/colour_state.h"

#include <utility>

namespace render {
namespace {

PcColour bright(PcColour colour) {
  return static_cast<PcColour>(static_cast<unsigned>(colour) | 8u);
}

bool in_range(int value, int first, int last) {
  return value >= first && value <= last;
}

constexpr int kExtendedForeground = 38;
constexpr int kExtendedBackground = 48;
constexpr int kExtendedIndexed = 5;  // 38;5;N: one number follows
constexpr int kExtendedRgb = 2;      // 38;2;R;G;B: three numbers follow

}  // namespace

ColourState::ColourState(const Palette& palette)
    : palette_(&palette), foreground_(colour_of_digit(palette, 0)) {}

void ColourState::select_digit(int digit) {
  *this = ColourState(*palette_);
  foreground_ = colour_of_digit(*palette_, digit);
}

void ColourState::apply_sgr(int parameter) {
  if (parameter == 0) {
    *this = ColourState(*palette_);
  } else if (parameter == 1) {
    bold_ = true;
  } else if (parameter == 2 || parameter == 22) {
    bold_ = false;
  } else if (parameter == 5 || parameter == 25) {
    blink_ = parameter == 5;
  } else if (parameter == 7 || parameter == 27) {
    reverse_ = parameter == 7;
  } else if (in_range(parameter, 30, 37)) {
    foreground_ = dark_colour_of_ansi_hue(parameter - 30);
  } else if (parameter == 39) {
    foreground_ = colour_of_digit(*palette_, 0);
  } else if (in_range(parameter, 40, 47)) {
    background_ = dark_colour_of_ansi_hue(parameter - 40);
  } else if (parameter == 49) {
    background_ = PcColour::kBlack;
  } else if (in_range(parameter, 90, 97)) {
    foreground_ = bright(dark_colour_of_ansi_hue(parameter - 90));
  } else if (in_range(parameter, 100, 107)) {
    background_ = bright(dark_colour_of_ansi_hue(parameter - 100));
  }
}

Style ColourState::style() const {
  Style style{bold_ ? bright(foreground_) : foreground_, background_, blink_};
  if (reverse_) {
    std::swap(style.foreground, style.background);
  }
  return style;
}

void SgrSequence::add(int parameter) {
  if (after_extended_) {
    after_extended_ = false;
    parameters_to_skip_ = parameter == kExtendedIndexed ? 1
                          : parameter == kExtendedRgb   ? 3
                                                        : 0;
    return;
  }
  if (parameters_to_skip_ > 0) {
    --parameters_to_skip_;
    return;
  }
  if (parameter == kExtendedForeground || parameter == kExtendedBackground) {
    after_extended_ = true;
    return;
  }
  state_.apply_sgr(parameter);
}

}  // namespace render
