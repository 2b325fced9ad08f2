#include "render/chart.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "charset/utf8.h"
#include "render/html_escape.h"

namespace render {
namespace {

constexpr int kMargin = 8;
constexpr int kTop = 18;  // room for the counts over the bars
constexpr int kBase = kTop + kChartHeight;
constexpr int kHeight = kBase + 20;  // and for the labels under them
constexpr int kManyPointsWidth = 600;
constexpr int kCharacterWidth = 7;  // of the labels' 11px monospace, roughly

std::string number(std::int64_t value) {
  return std::to_string(value);
}

std::int64_t highest(const Chart& chart) {
  std::int64_t most = 0;
  for (const ChartPoint& point : chart.points) {
    most = std::max(most, point.value);
  }
  return most;
}

// The width each point takes: room for its label when every point has one.
int slot_width(const Chart& chart) {
  if (!chart.labels_every_point) {
    return std::max(4,
                    kManyPointsWidth / static_cast<int>(chart.points.size()));
  }
  std::size_t longest = 0;
  for (const ChartPoint& point : chart.points) {
    longest = std::max(longest, point.label.size());
  }
  return std::max(32, static_cast<int>(longest) * kCharacterWidth + 8);
}

int text_width(std::string_view text) {
  return static_cast<int>(text.size()) * kCharacterWidth;
}

// The room left of the bars for the scale: the highest count, written at
// the top of the axis.
int axis_width(std::int64_t most) {
  return text_width(number(most)) + 6;
}

// Whether each count fits over its bar; else they go in a table under the
// chart. A history writes no count over its points (see caption()).
bool counts_fit(const Chart& chart, int slot) {
  if (!chart.labels_every_point) {
    return true;
  }
  for (const ChartPoint& point : chart.points) {
    if (text_width(number(point.value)) > slot - 2) {
      return false;
    }
  }
  return true;
}

int bar_height(std::int64_t value, std::int64_t most) {
  if (value <= 0 || most <= 0) {
    return 0;
  }
  // In floating point, so that no count overflows on the way.
  return static_cast<int>(std::lround(
      static_cast<double>(value) * kChartHeight / static_cast<double>(most)));
}

// One attribute of an element: its value is escaped as it is written.
struct Attribute {
  std::string_view name;
  std::string value;
};

// "<NAME a="1" b="2">", or "<NAME a="1"/>" for an element with nothing in it.
void append_start(std::string& out, std::string_view name,
                  std::initializer_list<Attribute> attributes,
                  bool empty = false) {
  out += '<';
  out += name;
  for (const Attribute& attribute : attributes) {
    out += ' ';
    out += attribute.name;
    out += "=\"";
    append_html_escaped(out, attribute.value);
    out += '"';
  }
  out += empty ? "/>\n" : ">";
}

void append_text(std::string& out, int x, int y, const char* anchor,
                 std::string_view text) {
  append_start(out, "text",
               {{"x", number(x)}, {"y", number(y)}, {"text-anchor", anchor}});
  append_html_escaped(out, charset::safe_utf8(text));
  out += "</text>\n";
}

// "1995: 12", a point's own tooltip.
void append_point_title(std::string& out, const ChartPoint& point) {
  out += "<title>";
  append_html_escaped(out, charset::safe_utf8(point.label));
  out += ": " + number(point.value) + "</title>";
}

// Where a chart's parts go: its points from `left` on, `slot` apart.
struct Layout {
  std::int64_t most;  // the highest count, at the top of the axis
  int left;
  int slot;
  int width;
  bool counts_over_bars;
};

Layout layout_of(const Chart& chart) {
  Layout layout{};
  layout.most = highest(chart);
  layout.left = kMargin + axis_width(layout.most);
  layout.slot = slot_width(chart);
  layout.width = layout.left + kMargin +
                 layout.slot * static_cast<int>(chart.points.size());
  layout.counts_over_bars = counts_fit(chart, layout.slot);
  return layout;
}

void append_bars(std::string& out, const Chart& chart, const Layout& layout) {
  const int slot = layout.slot;
  const int bar = chart.labels_every_point ? slot - 12 : std::max(2, slot - 1);
  int x = layout.left + (slot - bar) / 2;
  for (const ChartPoint& point : chart.points) {
    const int height = bar_height(point.value, layout.most);
    append_start(out, "rect",
                 {{"x", number(x)},
                  {"y", number(kBase - height)},
                  {"width", number(bar)},
                  {"height", number(height)},
                  {"fill", kBarColour},
                  {"shape-rendering", "crispEdges"}});
    append_point_title(out, point);
    out += "</rect>\n";
    x += slot;
  }
}

void append_line(std::string& out, const Chart& chart, const Layout& layout) {
  std::string points;
  int x = layout.left + layout.slot / 2;
  for (const ChartPoint& point : chart.points) {
    if (!points.empty()) {
      points += ' ';
    }
    points +=
        number(x) + ',' + number(kBase - bar_height(point.value, layout.most));
    x += layout.slot;
  }
  append_start(out, "polyline",
               {{"points", points},
                {"fill", "none"},
                {"stroke", kLineColour},
                {"stroke-width", "2"}},
               true);
  // A line of one point would not show.
  const ChartPoint& last = chart.points.back();
  append_start(out, "circle",
               {{"cx", number(x - layout.slot)},
                {"cy", number(kBase - bar_height(last.value, layout.most))},
                {"r", "3"},
                {"fill", kLineColour}});
  append_point_title(out, last);
  out += "</circle>\n";
}

// The axes: the base line under the points, and up the left the scale, the
// highest count written at its top.
void append_axes(std::string& out, const Layout& layout) {
  const int axis = layout.left - 2;
  append_start(out, "line",
               {{"x1", number(axis)},
                {"y1", number(kBase)},
                {"x2", number(layout.width - kMargin)},
                {"y2", number(kBase)},
                {"stroke", "#555555"},
                {"shape-rendering", "crispEdges"}},
               true);
  append_start(out, "line",
               {{"x1", number(axis)},
                {"y1", number(kTop)},
                {"x2", number(axis)},
                {"y2", number(kBase)},
                {"stroke", "#555555"},
                {"shape-rendering", "crispEdges"}},
               true);
  append_text(out, axis - 3, kTop + 4, "end", number(layout.most));
}

// Every count over its point (unless they go in the table) and every label
// under it; for a history, the first and last labels at the ends.
void append_labels(std::string& out, const Chart& chart, const Layout& layout) {
  if (!chart.labels_every_point) {
    append_text(out, layout.left, kBase + 14, "start",
                chart.points.front().label);
    append_text(out, layout.width - kMargin, kBase + 14, "end",
                chart.points.back().label);
    return;
  }
  int middle = layout.left + layout.slot / 2;
  for (const ChartPoint& point : chart.points) {
    if (layout.counts_over_bars) {
      append_text(out, middle, kBase - bar_height(point.value, layout.most) - 4,
                  "middle", number(point.value));
    }
    append_text(out, middle, kBase + 14, "middle", point.label);
    middle += layout.slot;
  }
}

// Each point's label and count, for counts too wide to go over their bars.
void append_count_table(std::string& out, const Chart& chart) {
  out += "<table>\n";
  for (const ChartPoint& point : chart.points) {
    out += "<tr><td>";
    append_html_escaped(out, charset::safe_utf8(point.label));
    out += "</td><td>" + number(point.value) + "</td></tr>\n";
  }
  out += "</table>\n";
}

// "Calls per night: highest 40, latest 12", for a chart that does not write
// every count.
std::string caption(const Chart& chart, std::int64_t most) {
  if (chart.labels_every_point) {
    return chart.title;
  }
  return chart.title + ": highest " + number(most) + ", latest " +
         number(chart.points.back().value);
}

}  // namespace

void append_svg_chart(std::string& out, const Chart& chart) {
  if (chart.points.empty()) {
    return;
  }
  const Layout layout = layout_of(chart);
  const int width = layout.width;
  out += "<figure>\n<figcaption>";
  append_html_escaped(out, charset::safe_utf8(caption(chart, layout.most)));
  out += "</figcaption>\n";
  append_start(out, "svg",
               {{"xmlns", "http://www.w3.org/2000/svg"},
                {"width", number(width)},
                {"height", number(kHeight)},
                {"viewBox", "0 0 " + number(width) + ' ' + number(kHeight)},
                {"role", "img"},
                {"aria-label", charset::safe_utf8(chart.title)},
                {"style", "max-width: 100%; height: auto"},
                {"font-size", "11"},
                {"font-family", "monospace"},
                {"fill", "#AAAAAA"}});
  out += '\n';
  append_axes(out, layout);
  if (chart.kind == Chart::Kind::kLine) {
    append_line(out, chart, layout);
  } else {
    append_bars(out, chart, layout);
  }
  append_labels(out, chart, layout);
  out += "</svg>\n";
  if (!layout.counts_over_bars) {
    append_count_table(out, chart);
  }
  out += "</figure>\n";
}

}  // namespace render
