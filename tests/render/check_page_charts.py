#!/usr/bin/python3
"""Reads the charts of a report's web page as a person does: in a browser.

    check_page_charts.py PAGE EXPECTED

PAGE is the program's page; EXPECTED a JSON file holding, for each chart in
its order, [caption, [[label, count], ...], kind], the points a reader
should see; kind is "bars" (every count and label written), "history" (bars
with only the first and last labels written) or "line" (a line through the
points, the first and last labels written; its height is not read here).

1. html5lib's strict parser reads the page without an error; each <figure>
   holds its caption, and an <svg> with no script, no link and no reference
   to anything outside the page, whose texts are its scale (the highest
   count, at the top of its axis), then each count over its label (or the
   first and last labels); each bar has a <title> of its label and count; a
   line goes through every point.
2. Headless Chromium takes a screenshot; in each chart's box every bar is
   found by its colour, left to right, and its height measured: a bar is as
   tall as 120 CSS pixels times its count over the highest count, to a
   pixel, and a count of 0 draws no bar.

Exit status: 0 when everything holds, 1 when something does not, 77 when
python3-html5lib or chromium is missing outside CI.
"""

import json
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True
from check_html_page import (CHROMIUM, SCALE, Failure,  # noqa: E402
                             check_markup, chromium, element_text,
                             run_measuring_script)
from coded_source import missing  # noqa: E402
from png_image import read_png  # noqa: E402

BAR = (0x00, 0xAA, 0xAA)
CHART_HEIGHT = 120
SVG = "{http://www.w3.org/2000/svg}"

BOXES_SCRIPT = """<script>
(function () {
  var boxes = Array.prototype.map.call(document.querySelectorAll("svg"),
    function (svg) {
      var r = svg.getBoundingClientRect();
      return [r.left, r.top, r.right, r.bottom];
    });
  var out = document.createElement("div");
  out.id = "vavuveve-boxes";
  out.textContent = JSON.stringify(boxes);
  document.body.appendChild(out);
})();
</script>"""


def check_figures(page, expected):
    tree = check_markup(page, None)
    figures = list(tree.iter("figure"))
    if len(figures) != len(expected):
        raise Failure("the page draws %d charts, not %d"
                      % (len(figures), len(expected)))
    for figure, (title, points, kind) in zip(figures, expected):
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
        texts = [element_text(t) for t in svg.iter(SVG + "text")]
        # The scale first: the highest count, at the top of the axis.
        want = [str(max(count for _, count in points))]
        if kind == "bars":
            want += [text for label, count in points
                     for text in (str(count), label)]
        else:
            want += [points[0][0], points[-1][0]]
        if texts != want:
            raise Failure("%r writes %s, not %s" % (title, texts, want))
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
    for box, (title, points, kind) in zip(boxes, expected):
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
        size = (1400, 1400)
        boxes = run_measuring_script(profile, page, BOXES_SCRIPT, work, size)
        shot = os.path.join(work, "page.png")
        chromium(profile, "--window-size=%d,%d" % size,
                 "--screenshot=" + shot, "file://" + os.path.abspath(
                     sys.argv[1]))
        faults = check_heights(read_png(shot), boxes, expected)
    except Failure as failure:
        print("check_page_charts: %s: %s" % (sys.argv[1], failure))
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if faults:
        print("check_page_charts: %s:\n  %s" % (sys.argv[1],
                                                 "\n  ".join(faults)))
        return 1
    print("check_page_charts: %s: %d charts, every count and label written "
          "and every bar as tall as its count" % (sys.argv[1], len(expected)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
