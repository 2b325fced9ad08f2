// The SGR sequences with which the ansi form selects a style.
#pragma once

#include <string>
#include <string_view>

#include "render/colour_state.h"

namespace render {

// The sequence that selects `style`: a reset, blink (5) if the style
// blinks, the background (40-47, 100-107) and the foreground (30-37,
// 90-97), as in "\x1b[0;5;44;93m".
std::string compose_ansi_selection(const Style& style);

// The same sequence, from a table of the sequences of every style (16
// foregrounds, 16 backgrounds, blink or not) made once: that spares writing
// out the numbers at each change of style (benchmark case sgr_table).
std::string_view ansi_selection(const Style& style);

}  // namespace render
