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
  // On a timeline: where the point's share of the axis starts, in days from
  // the axis' start, and how many days wide it is.
  double day = 0;
  double days = 1;
};

// A label under a timeline's axis, from `day` (days from the axis' start)
// on.
struct ChartTick {
  double day;
  std::string label;  // UTF-8
};

struct Chart {
  enum class Kind { kBars, kLine };

  std::string title;  // UTF-8
  std::vector<ChartPoint> points;
  Kind kind = Kind::kBars;
  // 0: the points stand side by side, each with its label under it where
  // the labels do not touch. Else the axis is this many days long, each
  // point stands where its day puts it, `ticks` label the axis, and the
  // title carries the highest and last counts.
  int timeline_days = 0;
  std::vector<ChartTick> ticks = {};
};

// Bars of the chart's height at most: a point's bar is as tall as its count
// makes it beside the highest, a count of 0 has none.
inline constexpr int kChartHeight = 120;

// The widest a chart is drawn (CSS pixels): with the page's margins, it
// fits a phone's screen of 390 pixels unscaled, so that its texts keep
// their size there.
inline constexpr int kWidestChart = 374;

// The chart as a <figure> holding its title and an inline SVG image with no
// script and nothing loaded from elsewhere. Bars are drawn on whole pixels in
// one colour (kBarColour), each as tall as kChartHeight times its count over
// the highest count, rounded, and the counts and labels as text (see
// Chart::timeline_days); each bar and a line's last point has a <title>.
// The highest count is written at the top of the axis left of the points.
// Points stand side by side in slots as wide as their labels need, narrowed
// to keep the chart within kWidestChart where there are many; a label that
// would touch the one before it is left out. Where a bar's count is too wide
// to go over it, or a label is left out, a table of every label and count
// follows the image. The image narrows with a screen narrower still.
void append_svg_chart(std::string& out, const Chart& chart);

inline constexpr const char* kBarColour = "#00AAAA";
inline constexpr const char* kLineColour = "#55FF55";

}  // namespace render
