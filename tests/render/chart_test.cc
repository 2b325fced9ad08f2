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
  EXPECT_EQ(std::string::npos, svg.find("<table>"));
}

// Counts wider than their slot would run into each other: they are listed
// under the chart, each beside its label, and none is written over a bar.
TEST(SvgChart, ListsCountsTooWideForTheirBarsInATableUnderTheChart) {
  const std::string svg =
      svg_of({"Hours", {{"0", 123456}, {"1", 7}, {"2", 0}}});
  const std::size_t table = svg.find(
      "</svg>\n<table>\n<tr><td>0</td><td>123456</td></tr>\n"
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
            svg_of({"Hours", {{"0", 9999}, {"1", 1}}}).find("<table>"));
  EXPECT_NE(std::string::npos,
            svg_of({"Hours", {{"0", 10000}, {"1", 1}}}).find("<table>"));
}

}  // namespace
