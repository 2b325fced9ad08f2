// What the ansi form and the page put out to show a stretch of text in its
// style: an SGR sequence and a span's start tag.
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

// The colours of a span: a page shows no blink.
struct SpanColours {
  PcColour foreground;
  PcColour background;

  bool operator==(const SpanColours& other) const {
    return foreground == other.foreground && background == other.background;
  }
  bool operator!=(const SpanColours& other) const { return !(*this == other); }
};

// Appends the start tag of a span in `colours`: the foreground's, and the
// background's only where it is not the page's black, as in
// "<span style=\"color:#FFFF55;background:#0000AA\">".
void append_span_start(std::string& out, const SpanColours& colours);

// The same tag, from a table of the tags of every pair of colours made once
// (benchmark case html_table).
std::string_view span_start(const SpanColours& colours);

}  // namespace render
