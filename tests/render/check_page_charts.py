#!/usr/bin/python3
"""Reads the charts of a report's web page as a person does: in a browser.

    check_page_charts.py PAGE EXPECTED

PAGE is the program's page; EXPECTED a JSON file holding, for each chart in
its order, [caption, [[label, count], ...], kind] and for a timeline also
[tick, ...] and [day, ...]: the points a reader should see. kind is "bars"
(points side by side), "timeline" (bars placed by their days, the axis
marked with the ticks) or "line" (a timeline's line through the points; its
height is not read here).

1. html5lib's strict parser reads the page without an error; each <figure>
   holds its caption, and an <svg> with no script, no link and no reference
   to anything outside the page, whose first text is its scale (the highest
   count, at the top of its axis); points side by side write each count
   over its bar and their labels in order (every one, or every few), a
   timeline some of its ticks in order; each bar has a <title> of its label
   and count, and where a count or a label is not written, a table under
   the chart gives every label and count; a line goes through every point.
2. Headless Chromium takes a screenshot; in each chart's box every bar is
   found by its colour, left to right, and its height measured: a bar is as
   tall as 120 CSS pixels times its count over the highest count, to a
   pixel, and a count of 0 draws no bar.
3. At 1000 and at 390 CSS pixels (a phone), read off the document Chromium
   ends with: the page is no wider than the window (nothing to scroll
   sideways), every character of the report lies within it, every chart
   too; no two texts of a chart touch and none is drawn smaller than 10
   pixels; a timeline's bars stand as far apart as their days, a night
   without a run twice as far as consecutive nights, to a pixel. At 390 a
   screenshot shows the colour of every maximum of the report (light red)
   where it stands.

Exit status: 0 when everything holds, 1 when something does not, 77 when
python3-html5lib or chromium is missing outside CI.
"""

import html
import json
import os
import re
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True
from check_html_page import (CHROMIUM, SCALE, Failure,  # noqa: E402
                             check_markup, chromium, element_text)
from coded_source import missing  # noqa: E402
from png_image import read_png  # noqa: E402

BAR = (0x00, 0xAA, 0xAA)
MAXIMUM = (0xFF, 0x55, 0x55)
WIDTHS = (1000, 390)
CHART_HEIGHT = 120
BASE = 18 + CHART_HEIGHT  # the base line's y in a chart's own pixels
SVG = "{http://www.w3.org/2000/svg}"

# Run in a page that holds the report's page in a frame of the width asked
# for: Chromium's headless window is never narrower than 500 pixels.
FRAME_PAGE = """<!DOCTYPE html>
<html><head><style>body { margin: 0; } iframe { border: 0; display: block; }
</style></head><body>
<iframe id="page" src="PAGE" style="width: WIDTHpx; height: HEIGHTpx"
 onload="measure(this)"></iframe>
<script>
function measure(frame) {
  var document = frame.contentDocument, window = frame.contentWindow;
  function box(e) {
    var r = e.getBoundingClientRect();
    return [r.left, r.top, r.right, r.bottom];
  }
  var charts = Array.prototype.map.call(document.querySelectorAll("svg"),
    function (svg) {
      return {
        box: box(svg),
        texts: Array.prototype.map.call(svg.querySelectorAll("text"),
          function (t) { return box(t).concat([t.textContent]); }),
        bars: Array.prototype.map.call(svg.querySelectorAll("rect"), box)
      };
    });
  var spans = Array.prototype.map.call(
    document.querySelectorAll("pre span"), function (s) {
      return box(s).concat([s.textContent, window.getComputedStyle(s).color]);
    });
  var out = frame.ownerDocument.createElement("div");
  out.id = "vavuveve-boxes";
  out.textContent = JSON.stringify({
    charts: charts, spans: spans, width: window.innerWidth,
    scrollWidth: document.documentElement.scrollWidth
  });
  frame.ownerDocument.body.appendChild(out);
}
</script></body></html>"""


def in_frame(profile, page_path, work, width, height, shot=None):
    """The measures of the page in a frame `width` CSS pixels wide, and a
    screenshot of it to `shot` when given."""
    outer = os.path.join(work, "frame.html")
    with open(outer, "w") as f:
        f.write(FRAME_PAGE.replace("PAGE", "file://" + page_path)
                .replace("WIDTH", str(width)).replace("HEIGHT", str(height)))
    window = "--window-size=%d,%d" % (max(width, 500), height)
    dom = chromium(profile, window, "--allow-file-access-from-files",
                   "--dump-dom", "file://" + outer).decode()
    match = re.search(r'<div id="vavuveve-boxes">(.*?)</div>', dom)
    if not match:
        raise Failure("the frame's page gave no positions")
    if shot:
        chromium(profile, window, "--allow-file-access-from-files",
                 "--screenshot=" + shot, "file://" + outer)
    return json.loads(html.unescape(match.group(1)))


def table_of(figure):
    table = figure.find("table")
    if table is None:
        return None
    return [[element_text(td) for td in tr.iter("td")]
            for tr in table.iter("tr")]


def in_order(part, whole):
    """Whether `part` is `whole` with some items left out."""
    rest = iter(whole)
    return all(any(item == other for other in rest) for item in part)


def check_figures(page, expected):
    tree = check_markup(page, None)
    figures = list(tree.iter("figure"))
    if len(figures) != len(expected):
        raise Failure("the page draws %d charts, not %d"
                      % (len(figures), len(expected)))
    for figure, entry in zip(figures, expected):
        title, points, kind = entry[:3]
        caption = element_text(figure.find("figcaption"))
        if caption != title:
            raise Failure("a chart is titled %r, not %r" % (caption, title))
        svg = figure.find(SVG + "svg")
        if svg is None:
            raise Failure("%r holds no inline SVG" % title)
        for element in svg.iter():
            if element.tag in (SVG + "script", SVG + "image", SVG + "use",
                               SVG + "a", SVG + "foreignObject"):
                raise Failure("%r holds a <%s>" % (title, element.tag))
            if any("href" in name for name in element.keys()):
                raise Failure("%r refers to something outside" % title)
        text_elements = list(svg.iter(SVG + "text"))
        texts = [element_text(t) for t in text_elements]
        # The scale first: the highest count, at the top of the axis.
        most = str(max(count for _, count in points))
        if not texts or texts[0] != most:
            raise Failure("%r writes %s, not its scale %s first"
                          % (title, texts, most))
        # Over the base line the counts, under it the labels or ticks.
        over = [element_text(t) for t in text_elements[1:]
                if float(t.get("y")) < BASE]
        under = [element_text(t) for t in text_elements[1:]
                 if float(t.get("y")) > BASE]
        table = table_of(figure)
        every = [[label, str(count)] for label, count in points]
        if kind == "bars":
            labels = [label for label, _ in points]
            if over not in ([], [str(count) for _, count in points]):
                raise Failure("%r writes %s over its bars" % (title, over))
            if not under or not in_order(under, labels):
                raise Failure("%r writes the labels %s, not some of %s"
                              % (title, under, labels))
            if (not over or under != labels) and table != every:
                raise Failure("%r leaves counts or labels out, and its table "
                              "is %s, not %s" % (title, table, every))
        else:
            ticks = entry[3]
            counts = [str(count) for _, count in points]
            if over not in ([], counts if kind == "timeline" else []) or \
                    not under or not in_order(under, ticks):
                raise Failure("%r writes %s, not its counts and some of the "
                              "ticks %s" % (title, texts[1:], ticks))
            if kind == "timeline" and not over and table != every:
                raise Failure("%r: its table is %s, not %s"
                              % (title, table, every))
        bars = list(svg.iter(SVG + "rect"))
        if kind != "line" and (len(bars) != len(points) or any(
                element_text(bar.find(SVG + "title")) != "%s: %d" % (
                    label, count)
                for bar, (label, count) in zip(bars, points))):
            raise Failure("%r: not every bar has its <title>" % title)
        if kind == "line":
            lines = list(svg.iter(SVG + "polyline"))
            if len(lines) != 1 or len(
                    lines[0].get("points").split()) != len(points):
                raise Failure("%r draws no line through its %d points"
                              % (title, len(points)))


def bars_in(image, box):
    """(left, height) of each run of bar-coloured columns in the box, in
    device pixels, left to right."""
    left, top, right, bottom = (int(round(v * SCALE)) for v in box)
    bars, start = [], None
    for x in range(left, min(right, image.width) + 1):
        column = [y for y in range(top, min(bottom, image.height))
                  if x < image.width and image.pixel(x, y) == BAR]
        if column and start is None:
            start, height = x, len(column)
        elif column:
            height = max(height, len(column))
        elif start is not None:
            bars.append((start, height))
            start = None
    return bars


def check_heights(image, boxes, expected):
    faults = []
    for box, entry in zip(boxes, expected):
        title, points, kind = entry[:3]
        if kind == "line":
            continue
        most = max(count for _, count in points)
        want = [round(count * CHART_HEIGHT / most) * SCALE
                for _, count in points if count > 0]
        seen = [height for _, height in bars_in(image, box)]
        if len(seen) != len(want) or any(
                abs(s - w) > 1 for s, w in zip(seen, want)):
            faults.append("%r: bars %s device pixels tall, not %s"
                          % (title, seen, want))
    return faults


def touch(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def check_layout(found, expected, width):
    """What the document at `width` CSS pixels shows: the faults."""
    faults = []
    if found["scrollWidth"] > found["width"]:
        faults.append("%d: the page is %d pixels wide, it scrolls sideways"
                      % (width, found["scrollWidth"]))
    for left, _, right, _, text, _ in found["spans"]:
        if text.strip() and (left < 0 or right > found["width"] + 0.5):
            faults.append("%d: %r of the report is cut, at %.1f to %.1f"
                          % (width, text, left, right))
    for chart, entry in zip(found["charts"], expected):
        title, points, kind = entry[:3]
        if chart["box"][2] > found["width"] + 0.5:
            faults.append("%d: %r ends at %.1f" % (width, title,
                                                    chart["box"][2]))
        texts = chart["texts"]
        # Read off the document as Chromium has it: the scale first, and a
        # bar for every point.
        most = str(max(count for _, count in points))
        if not texts or texts[0][4] != most:
            faults.append("%d: %r shows %s first, not its scale %s"
                          % (width, title, texts[:1], most))
        if kind != "line" and len(chart["bars"]) != len(points):
            faults.append("%d: %r shows %d bars, not %d"
                          % (width, title, len(chart["bars"]), len(points)))
        for i, a in enumerate(texts):
            if a[3] - a[1] < 10:
                faults.append("%d: %r writes %r %.1f pixels tall"
                              % (width, title, a[4], a[3] - a[1]))
            for b in texts[i + 1:]:
                if touch(a, b):
                    faults.append("%d: in %r, %r and %r touch"
                                  % (width, title, a[4], b[4]))
        if kind == "timeline":
            faults += check_days(chart["bars"], entry[4], title, width)
    return faults


def check_days(bars, days, title, width):
    """Bars as far apart as their days: the distance of a day from that of
    consecutive nights, to a pixel."""
    steps = [(b[0] - a[0], later - earlier) for a, b, earlier, later
             in zip(bars, bars[1:], days, days[1:])]
    nights = [dx for dx, dd in steps if dd == 1]
    if not nights:
        return ["%d: %r has no consecutive nights to measure" % (width,
                                                                  title)]
    night = nights[0]
    faults = ["%d: in %r bars %d days apart stand %.1f pixels apart, not "
              "%.1f" % (width, title, dd, dx, night * dd)
              for dx, dd in steps if abs(dx - night * dd) > 1]
    GAPS.extend((width, dx / night) for dx, dd in steps if dd == 2)
    return faults


GAPS = []


def check_maxima(image, found):
    """The faults: maxima whose colour the screenshot does not show where
    they stand."""
    faults, seen = [], 0
    for left, top, right, bottom, text, colour in found["spans"]:
        if colour != "rgb(%d, %d, %d)" % MAXIMUM or not text.strip():
            continue
        seen += 1
        pixels = [image.pixel(x, y)
                  for y in range(int(top * SCALE), int(bottom * SCALE))
                  for x in range(int(left * SCALE), int(right * SCALE))
                  if x < image.width and y < image.height]
        if not any(all(abs(p - c) <= 40 for p, c in zip(pixel, MAXIMUM))
                   for pixel in pixels):
            faults.append("390: the maximum %r is not seen in its colour"
                          % text)
    if seen == 0:
        faults.append("390: the report shows no maximum")
    return faults, seen


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    try:
        import html5lib  # noqa: F401
    except ImportError:
        missing("check_page_charts", "python3-html5lib")
    if not os.access(CHROMIUM, os.X_OK):
        missing("check_page_charts", "chromium")
    with open(sys.argv[1], "rb") as f:
        page = f.read()
    with open(sys.argv[2]) as f:
        expected = json.load(f)
    work = tempfile.mkdtemp(prefix="check_page_charts.")
    try:
        profile = os.path.join(work, "profile")
        check_figures(page, expected)
        page_path = os.path.abspath(sys.argv[1])
        shot = os.path.join(work, "page.png")
        found = in_frame(profile, page_path, work, 1400, 1400, shot)
        boxes = [chart["box"] for chart in found["charts"]]
        faults = check_heights(read_png(shot), boxes, expected)
        for width in WIDTHS:
            shot = os.path.join(work, "at%d.png" % width)
            found = in_frame(profile, page_path, work, width, 4000, shot)
            faults += check_layout(found, expected, width)
        maxima_faults, maxima = check_maxima(read_png(shot), found)
        faults += maxima_faults
    except Failure as failure:
        print("check_page_charts: %s: %s" % (sys.argv[1], failure))
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if faults:
        print("check_page_charts: %s:\n  %s" % (sys.argv[1],
                                                 "\n  ".join(faults)))
        return 1
    gaps = ", ".join("%.2f (at %d)" % (r, w) for w, r in GAPS)
    print("check_page_charts: %s: %d charts, each with its scale, every count "
          "written over its bar or in its table, every bar as tall as its "
          "count; at %s pixels nothing cut nor scrolled, no text touching; "
          "%d maxima seen at 390%s" % (
              sys.argv[1], len(expected), " and ".join(map(str, WIDTHS)),
              maxima, "; a missed night's gap " + gaps + " times a night's"
              if gaps else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
