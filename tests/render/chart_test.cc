// The page's charts as inline SVG: the scale at the top of the axis, every
// bar's count written, over its bar or in a table under the chart, and a
// <title> on every bar.
#include "render/chart.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

std::string svg_of(const render::Chart& chart) {
  std::string out;
  render::append_svg_chart(out, chart);
  return out;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

TEST(SvgChart, WritesTheHighestCountAtTheTopOfItsAxis) {
  const std::string svg = svg_of({"Callers", {{"1 day", 3}, {"7 days", 12}}});
  // The axis rises from the base line (y 138) to the top of the tallest bar
  // (y 18), 2 pixels left of the first slot (8 + 2 digits of 7 + 6); 12 is
  // written beside its top, before any other text.
  EXPECT_NE(std::string::npos,
            svg.find("<line x1=\"26\" y1=\"18\" x2=\"26\" y2=\"138\""))
      << svg;
  const std::size_t scale =
      svg.find("<text x=\"23\" y=\"22\" text-anchor=\"end\">12</text>");
  EXPECT_NE(std::string::npos, scale) << svg;
  EXPECT_EQ(scale, svg.find("<text"));
}

TEST(SvgChart, GivesEveryBarATitleAndWritesItsCountOverIt) {
  const std::string svg = svg_of({"Hours", {{"0", 5}, {"1", 0}, {"2", 10}}});
  EXPECT_EQ(3u, count_of(svg, "<rect "));
  EXPECT_NE(std::string::npos, svg.find("<title>0: 5</title></rect>"));
  EXPECT_NE(std::string::npos, svg.find("<title>1: 0</title></rect>"));
  EXPECT_NE(std::string::npos, svg.find("<title>2: 10</title></rect>"));
  // Over each bar: 5 over a bar of 60, 0 on the base line, 10 at the top.
  EXPECT_NE(std::string::npos,
            svg.find("y=\"74\" text-anchor=\"middle\">5</text>"));
  EXPECT_NE(std::string::npos,
            svg.find("y=\"134\" text-anchor=\"middle\">0</text>"));
  EXPECT_NE(std::string::npos,
            svg.find("y=\"14\" text-anchor=\"middle\">10</text>"));
  EXPECT_EQ(std::string::npos, svg.find("<table"));
}

// Counts wider than their slot would run into each other: they are listed
// under the chart, each beside its label, and none is written over a bar.
TEST(SvgChart, ListsCountsTooWideForTheirBarsInATableUnderTheChart) {
  const std::string svg =
      svg_of({"Hours", {{"0", 123456}, {"1", 7}, {"2", 0}}});
  const std::size_t table = svg.find(
      "</svg>\n<table style=\"--entry: 9ch\">\n"
      "<tr><td>0</td><td>123456</td></tr>\n"
      "<tr><td>1</td><td>7</td></tr>\n<tr><td>2</td><td>0</td></tr>\n"
      "</table>\n</figure>\n");
  EXPECT_NE(std::string::npos, table) << svg;
  EXPECT_EQ(std::string::npos, svg.find("text-anchor=\"middle\">7</text>"));
  // The scale is still written, and every label.
  EXPECT_NE(std::string::npos, svg.find("text-anchor=\"end\">123456</text>"));
  EXPECT_EQ(1u + 3u, count_of(svg, "<text "));
}

TEST(SvgChart, KeepsANarrowCountOverItsBar) {
  // 4 digits of 7 pixels fit a slot of 32; 5 do not.
  EXPECT_EQ(std::string::npos,
            svg_of({"Hours", {{"0", 9999}, {"1", 1}}}).find("<table"));
  EXPECT_NE(std::string::npos,
            svg_of({"Hours", {{"0", 10000}, {"1", 1}}}).find("<table"));
}

}  // namespace

// A timeline of 90 days is 3 pixels a day: a bar two pixels wide where a
// night has one run, on the pixel its day starts, the next night's 3 pixels
// on and one across a night without a run 6; two runs of one night each
// take a pixel of it, a pixel apart.
TEST(SvgChart, PlacesATimelinesBarsByTheirDays) {
  render::Chart chart{"Calls per night",
                      {{"2026-03-01 04:30", 4, 0, 1},
                       {"2026-03-02 04:30", 2, 1, 1},
                       {"2026-03-04 04:30", 2, 3, 0.5},
                       {"2026-03-04 05:10", 1, 3.5, 0.5}},
                      render::Chart::Kind::kBars,
                      90,
                      {{0, "1 Mar"}, {1, "2 Mar"}, {14, "15 Mar"}}};
  const std::string svg = svg_of(chart);
  // The axis' left: 8 + one digit of 7 + 6.
  EXPECT_NE(std::string::npos, svg.find("<rect x=\"21\" y=\"18\" width=\"2\""))
      << svg;
  EXPECT_NE(std::string::npos, svg.find("<rect x=\"24\" y=\"78\" width=\"2\""));
  EXPECT_NE(std::string::npos, svg.find("<rect x=\"30\" y=\"78\" width=\"1\""));
  EXPECT_NE(std::string::npos,
            svg.find("<rect x=\"32\" y=\"108\" width=\"1\""));
  EXPECT_NE(std::string::npos, svg.find("width=\"299\""));  // 21 + 270 + 8
  // The counts do not fit over bars so narrow: the table has them.
  EXPECT_NE(std::string::npos,
            svg.find("<tr><td>2026-03-04 05:10</td><td>1</td></tr>"));
  // The scale, and the ticks that do not touch: "2 Mar" would; "15 Mar",
  // at 21 + 42, starts 7 pixels after "1 Mar" ends.
  EXPECT_EQ(3u, count_of(svg, "<text "));
  EXPECT_NE(std::string::npos, svg.find(">1 Mar</text>"));
  EXPECT_NE(std::string::npos,
            svg.find("<text x=\"63\" y=\"152\" text-anchor=\"start\">15 Mar"));
  EXPECT_EQ(std::string::npos, svg.find(">2 Mar</text>"));
  EXPECT_NE(std::string::npos, svg.find("<figcaption>Calls per night: "
                                        "highest 4, latest 1</figcaption>"));
}

// Many points narrow the slots to keep the chart within a phone's width;
// labels that would touch go on a second row, or, when that is not enough,
// only every few are written, and the table gives every one.
TEST(SvgChart, KeepsWithinAPhonesWidthWithFewerLabels) {
  render::Chart hours{"Hours", {}};
  for (int hour = 0; hour < 24; ++hour) {
    hours.points.push_back({std::to_string(hour), hour % 3});
  }
  std::string svg = svg_of(hours);
  // 8 + 7 + 6 to the axis, 24 slots of 14 (345 pixels left of 374), 8:
  // 365 wide. "10" and "11" would touch on one row: the odd hours go on a
  // second, 14 pixels lower, and the chart is as much taller.
  EXPECT_NE(std::string::npos, svg.find("width=\"365\" height=\"172\""));
  EXPECT_NE(std::string::npos,
            svg.find("<text x=\"168\" y=\"152\" text-anchor=\"middle\">10<"))
      << svg;
  EXPECT_NE(std::string::npos,
            svg.find("<text x=\"182\" y=\"166\" text-anchor=\"middle\">11<"));
  EXPECT_EQ(1u + 24u + 24u, count_of(svg, "<text "));
  EXPECT_EQ(std::string::npos, svg.find("<table"));

  render::Chart years{"Years", {}};
  for (int year = 1980; year < 2020; ++year) {
    years.points.push_back({std::to_string(year), 1});
  }
  svg = svg_of(years);
  // 40 slots of 8 (of 345); "1980" and the gap need 32 pixels: every 4th
  // label. A count needs 7 pixels and a pixel each side: none is written
  // over its bar.
  EXPECT_NE(std::string::npos, svg.find("width=\"349\" height=\"158\""));
  EXPECT_EQ(1u + 10u, count_of(svg, "<text "));
  EXPECT_NE(std::string::npos, svg.find(">1984</text>"));
  EXPECT_EQ(std::string::npos, svg.find(">1985</text>"));
  EXPECT_EQ(40u, count_of(svg, "<tr>"));
}
