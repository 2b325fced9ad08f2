// A chart of counts, as the web page draws it: bars, or a line through the
// points, each point a label and its count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render {

struct ChartPoint {
  std::string label;  // UTF-8
  std::int64_t value;
};

struct Chart {
  enum class Kind { kBars, kLine };

  std::string title;  // UTF-8
  std::vector<ChartPoint> points;
  Kind kind = Kind::kBars;
  // Each point's count over it and its label under it; else (a history of
  // many points) the first and last labels, and the highest and last counts
  // in the title.
  bool labels_every_point = true;
};

// Bars of the chart's height at most: a point's bar is as tall as its count
// makes it beside the highest, a count of 0 has none.
inline constexpr int kChartHeight = 120;

// The chart as a <figure> holding its title and an inline SVG image with no
// script and nothing loaded from elsewhere. Bars are drawn on whole pixels in
// one colour (kBarColour), each as tall as kChartHeight times its count over
// the highest count, rounded, and the counts and labels as text (see
// Chart::labels_every_point); each bar and a line's last point has a
// <title>. The highest count is written at the top of the axis left of the
// points; counts too wide to go over their bars go in a table of label and
// count under the image instead. The image is as wide as its points need,
// and narrows with a screen that is narrower.
void append_svg_chart(std::string& out, const Chart& chart);

inline constexpr const char* kBarColour = "#00AAAA";
inline constexpr const char* kLineColour = "#55FF55";

}  // namespace render
