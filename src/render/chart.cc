#include "render/chart.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "charset/utf8.h"
#include "render/html_escape.h"

namespace render {
namespace {

constexpr int kMargin = 8;
constexpr int kTop = 18;  // room for the counts over the bars
constexpr int kBase = kTop + kChartHeight;
constexpr int kHeight = kBase + 20;  // and for the labels under them
constexpr int kCharacterWidth = 7;   // of the labels' 11px monospace, roughly
constexpr int kLabelGap = 4;         // the least room between two labels
constexpr int kNarrowestSlot = 6;
// A timeline's day: wide enough for a bar and a pixel beside it, and no
// wider than a bar of a short history needs.
constexpr int kNarrowestDay = 3;
constexpr int kWidestDay = 24;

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

int text_width(std::string_view text) {
  return static_cast<int>(text.size()) * kCharacterWidth;
}

// The width each point wants: room for its label.
int label_slot(const Chart& chart) {
  std::size_t longest = 0;
  for (const ChartPoint& point : chart.points) {
    longest = std::max(longest, point.label.size());
  }
  return std::max(32, static_cast<int>(longest) * kCharacterWidth + 8);
}

// The room left of the bars for the scale: the highest count, written at
// the top of the axis.
int axis_width(std::int64_t most) {
  return text_width(number(most)) + 6;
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

// Where a chart's parts go: its points from `left` on, side by side `slot`
// apart, or on a timeline `day_width` a day.
struct Layout {
  std::int64_t most;  // the highest count, at the top of the axis
  int left;
  int slot;
  int day_width;
  int width;
};

// The room a point takes on the axis, on whole pixels: [start, end).
struct Span {
  int start;
  int end;
};

Span span_of(const Chart& chart, const Layout& layout, std::size_t index) {
  if (chart.timeline_days == 0) {
    const int start = layout.left + layout.slot * static_cast<int>(index);
    return {start, start + layout.slot};
  }
  const ChartPoint& point = chart.points[index];
  const auto at = [&](double day) {
    return layout.left + static_cast<int>(std::lround(day * layout.day_width));
  };
  return {at(point.day),
          std::max(at(point.day) + 1, at(point.day + point.days))};
}

Layout layout_of(const Chart& chart) {
  Layout layout{};
  layout.most = highest(chart);
  layout.left = kMargin + axis_width(layout.most);
  const int room = kWidestChart - layout.left - kMargin;
  if (chart.timeline_days == 0) {
    const int points = static_cast<int>(chart.points.size());
    layout.slot =
        std::min(label_slot(chart), std::max(kNarrowestSlot, room / points));
    layout.width = layout.left + kMargin + layout.slot * points;
  } else {
    layout.day_width =
        std::clamp(room / chart.timeline_days, kNarrowestDay, kWidestDay);
    layout.width =
        layout.left + kMargin + layout.day_width * chart.timeline_days;
  }
  return layout;
}

// Whether each bar's count fits over it, a pixel clear of either side.
bool counts_fit(const Chart& chart, const Layout& layout) {
  if (chart.kind != Chart::Kind::kBars) {
    return false;
  }
  for (std::size_t i = 0; i < chart.points.size(); ++i) {
    const Span span = span_of(chart, layout, i);
    if (text_width(number(chart.points[i].value)) > span.end - span.start - 2) {
      return false;
    }
  }
  return true;
}

// A bar within its span: side by side, with room between the bars; on a
// timeline, a pixel clear of the next.
Span bar_of(const Chart& chart, const Span& span) {
  const int room = span.end - span.start;
  if (chart.timeline_days != 0) {
    return {span.start, span.start + std::max(1, room - 1)};
  }
  const int bar = room - std::max(2, room * 3 / 8);
  const int start = span.start + (room - bar) / 2;
  return {start, start + bar};
}

void append_bars(std::string& out, const Chart& chart, const Layout& layout) {
  for (std::size_t i = 0; i < chart.points.size(); ++i) {
    const ChartPoint& point = chart.points[i];
    const Span bar = bar_of(chart, span_of(chart, layout, i));
    const int height = bar_height(point.value, layout.most);
    append_start(out, "rect",
                 {{"x", number(bar.start)},
                  {"y", number(kBase - height)},
                  {"width", number(bar.end - bar.start)},
                  {"height", number(height)},
                  {"fill", kBarColour},
                  {"shape-rendering", "crispEdges"}});
    append_point_title(out, point);
    out += "</rect>\n";
  }
}

int middle_of(const Span& span) {
  return (span.start + span.end) / 2;
}

void append_line(std::string& out, const Chart& chart, const Layout& layout) {
  std::string points;
  int x = 0;
  for (std::size_t i = 0; i < chart.points.size(); ++i) {
    if (!points.empty()) {
      points += ' ';
    }
    x = middle_of(span_of(chart, layout, i));
    points += number(x) + ',' +
              number(kBase - bar_height(chart.points[i].value, layout.most));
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
               {{"cx", number(x)},
                {"cy", number(kBase - bar_height(last.value, layout.most))},
                {"r", "3"},
                {"fill", kLineColour}});
  append_point_title(out, last);
  out += "</circle>\n";
}

void append_axis_line(std::string& out, int x1, int y1, int x2, int y2) {
  append_start(out, "line",
               {{"x1", number(x1)},
                {"y1", number(y1)},
                {"x2", number(x2)},
                {"y2", number(y2)},
                {"stroke", "#555555"},
                {"shape-rendering", "crispEdges"}},
               true);
}

// The axes: the base line under the points, and up the left the scale, the
// highest count written at its top.
void append_axes(std::string& out, const Layout& layout) {
  const int axis = layout.left - 2;
  append_axis_line(out, axis, kBase, layout.width - kMargin, kBase);
  append_axis_line(out, axis, kTop, axis, kBase);
  append_text(out, axis - 3, kTop + 4, "end", number(layout.most));
}

// Whether every label fits under its point with every `rows`-th label on
// one row, none touching the one before it on its row.
bool labels_fit(const Chart& chart, const Layout& layout, std::size_t rows) {
  std::vector<int> written_to(rows, -kLabelGap);
  for (std::size_t i = 0; i < chart.points.size(); ++i) {
    const int middle = middle_of(span_of(chart, layout, i));
    const int half = text_width(chart.points[i].label) / 2;
    int& row_end = written_to[i % rows];
    if (middle - half < row_end + kLabelGap || middle + half > layout.width) {
      return false;
    }
    row_end = middle + half;
  }
  return true;
}

// How the labels of points side by side are written: on one row, or on two
// in turn; else on one row, only every `step`-th, where they do not touch.
struct LabelPlan {
  std::size_t rows = 1;
  std::size_t step = 1;
};

LabelPlan label_plan(const Chart& chart, const Layout& layout) {
  if (chart.timeline_days != 0 || labels_fit(chart, layout, 1)) {
    return {};
  }
  if (labels_fit(chart, layout, 2)) {
    return {2, 1};
  }
  // The labels' room, the widest of them and the gap, over a slot's.
  std::size_t longest = 0;
  for (const ChartPoint& point : chart.points) {
    longest = std::max(longest, point.label.size());
  }
  const int room = static_cast<int>(longest) * kCharacterWidth + kLabelGap;
  return {1, static_cast<std::size_t>((room + layout.slot - 1) / layout.slot)};
}

constexpr int kRowHeight = 14;

int height_of(const LabelPlan& plan) {
  return kHeight + kRowHeight * static_cast<int>(plan.rows - 1);
}

// Every bar's count over it.
void append_counts(std::string& out, const Chart& chart, const Layout& layout) {
  for (std::size_t i = 0; i < chart.points.size(); ++i) {
    const ChartPoint& point = chart.points[i];
    append_text(out, middle_of(span_of(chart, layout, i)),
                kBase - bar_height(point.value, layout.most) - 4, "middle",
                number(point.value));
  }
}

// The labels under their points as `plan` has them.
void append_point_labels(std::string& out, const Chart& chart,
                         const Layout& layout, const LabelPlan& plan) {
  for (std::size_t i = 0; i < chart.points.size(); i += plan.step) {
    const int row = static_cast<int>(i % plan.rows);
    append_text(out, middle_of(span_of(chart, layout, i)),
                kBase + 14 + kRowHeight * row, "middle", chart.points[i].label);
  }
}

// A timeline's ticks, each a mark on the axis and its label from there on,
// left out where it would touch the one before it.
void append_ticks(std::string& out, const Chart& chart, const Layout& layout) {
  int written_to = -kLabelGap;
  for (const ChartTick& tick : chart.ticks) {
    const int x = layout.left +
                  static_cast<int>(std::lround(tick.day * layout.day_width));
    const int end = x + text_width(tick.label);
    if (x < written_to + kLabelGap || end > layout.width) {
      continue;
    }
    append_axis_line(out, x, kBase, x, kBase + 3);
    append_text(out, x, kBase + 14, "start", tick.label);
    written_to = end;
  }
}

// Each point's label and count, for counts too wide to go over their bars
// or labels left out.
// The table's rows are laid out side by side, as many as the chart's width
// holds (the page's style): each as wide as the longest label and count.
void append_count_table(std::string& out, const Chart& chart) {
  std::size_t widest = 0;
  for (const ChartPoint& point : chart.points) {
    widest = std::max(widest, charset::safe_utf8(point.label).size() +
                                  number(point.value).size());
  }
  out += "<table style=\"--entry: " + std::to_string(widest + 2) + "ch\">\n";
  for (const ChartPoint& point : chart.points) {
    out += "<tr><td>";
    append_html_escaped(out, charset::safe_utf8(point.label));
    out += "</td><td>" + number(point.value) + "</td></tr>\n";
  }
  out += "</table>\n";
}

// "Calls per night: highest 40, latest 12", for a timeline.
std::string caption(const Chart& chart, std::int64_t most) {
  if (chart.timeline_days == 0) {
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
  const LabelPlan plan = label_plan(chart, layout);
  const int width = layout.width;
  const int height = height_of(plan);
  out += "<figure>\n<figcaption>";
  append_html_escaped(out, charset::safe_utf8(caption(chart, layout.most)));
  out += "</figcaption>\n";
  append_start(out, "svg",
               {{"xmlns", "http://www.w3.org/2000/svg"},
                {"width", number(width)},
                {"height", number(height)},
                {"viewBox", "0 0 " + number(width) + ' ' + number(height)},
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
  const bool counts_over_bars = counts_fit(chart, layout);
  if (counts_over_bars) {
    append_counts(out, chart, layout);
  }
  if (chart.timeline_days == 0) {
    append_point_labels(out, chart, layout, plan);
  } else {
    append_ticks(out, chart, layout);
  }
  out += "</svg>\n";
  if (chart.kind == Chart::Kind::kBars &&
      (!counts_over_bars || plan.step > 1)) {
    append_count_table(out, chart);
  }
  out += "</figure>\n";
}

}  // namespace render
