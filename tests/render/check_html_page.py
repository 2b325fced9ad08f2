#!/usr/bin/python3
"""Checks an HTML rendering of a board file in a real browser.

    check_html_page.py SOURCE PAGE [--colors PAIRS] [--title TEXT]
                       [--generated TEXT] [--version TEXT] [--charts N]

SOURCE is the board file (0x03 and a digit select a colour, ANSI escape
sequences, CP437 text, perhaps a SAUCE record; see coded_source.py), PAGE
the program's page for it, PAIRS a --colors value that changed the default
palette, TITLE the title the page should carry, GENERATED the line it should
show under the text (without it, it must show none), VERSION the program's
version its footer should name with the program, N the charts (<figure>s)
it should draw under the text (check_page_charts.py reads them).

1. html5lib's strict HTML5 parser must read the page without an error; the
   page must set lang, charset and a viewport for phones, and hold no
   script, no external file and no event handler.
2. Headless Chromium loads the page; the document it ends with (--dump-dom)
   must hold no script element, the title, in its <pre> the source's text,
   character for character, read here with Python's cp437 codec, and after
   it the line under the text and the footer.
3. In a window as narrow as a phone's, the <pre> keeps each line on one
   line (white-space: pre), scrolls sideways (overflow-x: auto) only a text
   wider than 80 columns, and its lines are exactly as tall as its font is
   large.
4. Chromium takes a screenshot of the page (at least 1000 pixels wide, where
   the font is not scaled down), and every run of one colour and
   background in the source is looked at where it shows, in its line's own
   band: a run with visible characters must be drawn in its colour (its
   most common ink, and on black its brightest pixels too), a run of spaces
   must leave its background bare. Wherever a full block (U+2588) stands
   above another, no pixel between the two may be other than the blocks'
   colours: block characters join without a seam. Where each run sits is
   measured in a copy of the page to which this script adds a script of its
   own; the screenshot is of the page as it is.

Exit status: 0 when everything holds, 1 when something does not, 2 for bad
arguments, 77 when python3-html5lib or chromium is missing outside CI (a
skip for CTest's SKIP_RETURN_CODE).
"""

import argparse
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no cache files beside the sources
from coded_source import (load_source, missing,  # noqa: E402
                          report_faults)
from png_image import PngError, read_png  # noqa: E402

CHROMIUM = "/usr/bin/chromium"
SCALE = 2  # device pixels per CSS pixel: thick enough strokes to read
PHONE_WIDTH = 360  # CSS pixels
DESKTOP_WIDTH = 1000
VGA_RGB = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00),
    (0x00, 0xAA, 0xAA), (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA),
    (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA), (0x55, 0x55, 0x55),
    (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55),
    (0xFF, 0xFF, 0xFF),
]
FULL_BLOCK = "\u2588"
# How far a pixel may be from a colour and still be that colour.
TOLERANCE = 12
# CSS pixels left out at the top and the bottom of a line's band, where the
# characters of the lines above and below may reach in.
BAND_INSET = 2
VIEWPORT = "width=device-width, initial-scale=1"

MEASURE_SCRIPT = """<script>
(function () {
  var pre = document.querySelector("pre");
  var walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
  var nodes = [], text = "";
  while (walker.nextNode()) {
    nodes.push([walker.currentNode, text.length]);
    text += walker.currentNode.data;
  }
  var lineStarts = [0];
  for (var i = 0; i < text.length; i++) {
    if (text[i] === "\\n") lineStarts.push(i + 1);
  }
  function at(offset) {
    for (var k = nodes.length - 1; k >= 0; k--) {
      if (nodes[k][1] <= offset) return [nodes[k][0], offset - nodes[k][1]];
    }
  }
  var style = getComputedStyle(pre);
  var preBox = pre.getBoundingClientRect();
  var lineHeight = parseFloat(style.lineHeight);
  var bandTop = preBox.top + parseFloat(style.paddingTop) +
      parseFloat(style.borderTopWidth);
  var boxes = WANTED.map(function (w) {
    var range = document.createRange();
    var start = at(lineStarts[w[0]] + w[1]), end = at(lineStarts[w[0]] + w[2]);
    range.setStart(start[0], start[1]);
    range.setEnd(end[0], end[1]);
    var r = range.getBoundingClientRect();
    var top = bandTop + w[0] * lineHeight;
    // The line boxes the range lies in: one, unless the line wraps.
    var tops = {};
    Array.prototype.forEach.call(range.getClientRects(), function (c) {
      if (c.width > 0) tops[Math.round(c.top)] = true;
    });
    return [r.left, top, r.right, top + lineHeight, Object.keys(tops).length];
  });
  var out = document.createElement("div");
  out.id = "vavuveve-boxes";
  out.textContent = JSON.stringify({
    boxes: boxes,
    whiteSpace: style.whiteSpace,
    overflowX: style.overflowX,
    lineHeight: style.lineHeight,
    fontSize: style.fontSize,
    scrolls: pre.scrollWidth > pre.clientWidth
  });
  document.body.appendChild(out);
})();
</script>
"""


class Failure(Exception):
    pass


def runs_of(lines):
    """(line, first column, end column, foreground, background, text) of
    each run of one colour and background: a page does not blink."""
    runs = []
    for number, line in enumerate(lines):
        start = 0
        for column in range(1, len(line) + 1):
            if (column == len(line) or
                    line[column][1][:2] != line[start][1][:2]):
                text = "".join(char for char, _ in line[start:column])
                foreground, background = line[start][1][:2]
                runs.append((number, start, column, foreground, background,
                             text))
                start = column
    return runs


def stacked_blocks(lines):
    """(line, column) of each full block with one below it."""
    return [(number, column)
            for number, line in enumerate(lines[:-1])
            for column, (char, _) in enumerate(line)
            if char == FULL_BLOCK and column < len(lines[number + 1]) and
            lines[number + 1][column][0] == FULL_BLOCK]


# --- 1. the page as an HTML5 parser reads it ---------------------------------

def element_text(element):
    return "".join(element.itertext())


def check_head(tree, title):
    if not tree.get("lang"):
        raise Failure("the <html> element sets no lang")
    charsets = [m.get("charset").lower() for m in tree.iter("meta")
                if m.get("charset") is not None]
    if charsets != ["utf-8"]:
        raise Failure("the page does not declare UTF-8 once: %s" % charsets)
    viewports = [m.get("content") for m in tree.iter("meta")
                 if m.get("name") == "viewport"]
    if viewports != [VIEWPORT]:
        raise Failure("the page's viewport is %s, not %r"
                      % (viewports, VIEWPORT))
    if title is not None and element_text(tree.find(".//title")) != title:
        raise Failure("the title is %r, not %r"
                      % (element_text(tree.find(".//title")), title))


def check_markup(page, title):
    import html5lib
    try:
        tree = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False
                                   ).parse(page)
    except html5lib.html5parser.ParseError as error:
        raise Failure("not valid HTML5: %s" % error)
    check_head(tree, title)
    for tag in ("script", "link", "img", "iframe", "object", "embed", "base"):
        if tree.find(".//" + tag) is not None:
            raise Failure("the page holds a <%s>" % tag)
    for element in tree.iter():
        if any(name.lower().startswith("on") for name in element.keys()):
            raise Failure("<%s> has an event handler" % element.tag)
    styles = " ".join(element_text(s) for s in tree.iter("style"))
    if re.search(r"url\(|@import|@font-face", styles):
        raise Failure("the style block loads something from outside")
    return tree


# --- 2. the document as Chromium ends up with it ------------------------------

def chromium(profile, *arguments):
    command = [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu",
               "--hide-scrollbars", "--user-data-dir=" + profile,
               "--force-device-scale-factor=%d" % SCALE] + list(arguments)
    done = subprocess.run(command, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)
    if done.returncode != 0:
        raise Failure("chromium failed (%d): %s" % (
            done.returncode, done.stderr.decode(errors="replace")[-2000:]))
    return done.stdout


def check_text(tree, lines):
    pres = list(tree.iter("pre"))
    if len(pres) != 1:
        raise Failure("the loaded page holds %d <pre> elements" % len(pres))
    expected = ["".join(char for char, _ in line) for line in lines]
    shown = element_text(pres[0]).split("\n")
    for number in range(max(len(shown), len(expected))):
        want = expected[number] if number < len(expected) else None
        seen = shown[number] if number < len(shown) else None
        if seen != want:
            raise Failure("the browser shows line %d as %r, not %r"
                          % (number + 1, seen, want))


def check_frame(tree, generated, version, charts):
    """The charts, the line under the text and the footer, after the
    <pre>."""
    body = tree.find(".//body")
    tags = [child.tag for child in body]
    want = (["pre"] + ["figure"] * charts +
            (["p"] if generated is not None else []) + ["footer"])
    if tags != want:
        raise Failure("the page's body holds %s, not %s" % (tags, want))
    if generated is not None and element_text(body[-2]) != generated:
        raise Failure("the line under the text is %r, not %r"
                      % (element_text(body[-2]), generated))
    footer = element_text(body[-1])
    if version is not None:
        holds = footer == "VAVUveve " + version
    else:
        holds = re.fullmatch(r"VAVUveve [0-9]+\.[0-9]+\.[0-9]+", footer)
    if not holds:
        raise Failure("the footer says %r, not the program's name and "
                      "version" % footer)


def check_dom(profile, page_path, args, lines):
    import html5lib
    dom = chromium(profile, "--dump-dom", "file://" + page_path)
    tree = html5lib.parse(dom, namespaceHTMLElements=False)
    if tree.find(".//script") is not None:
        raise Failure("the loaded page holds a script element")
    shown_title = element_text(tree.find(".//title"))
    if args.title is not None and shown_title != args.title:
        raise Failure("the browser shows the title %r, not %r"
                      % (shown_title, args.title))
    check_text(tree, lines)
    check_frame(tree, args.generated, args.version, args.charts)


# --- 3. the layout -------------------------------------------------------------

def measure(profile, page, wanted, work, size):
    return run_measuring_script(profile, page, MEASURE_SCRIPT.replace(
        "WANTED", json.dumps(wanted)), work, size)


def run_measuring_script(profile, page, script, work, size):
    """What `script`, added to a copy of the page, puts in a <div
    id="vavuveve-boxes"> as JSON, read from the document Chromium ends with."""
    marked = page.replace(b"</body>", script.encode() + b"</body>", 1)
    path = os.path.join(work, "measured.html")
    with open(path, "wb") as f:
        f.write(marked)
    dom = chromium(profile, "--window-size=%d,%d" % size, "--dump-dom",
                   "file://" + path).decode()
    match = re.search(r'<div id="vavuveve-boxes">(.*?)</div>', dom)
    if not match:
        raise Failure("the measuring copy of the page gave no positions")
    return json.loads(html.unescape(match.group(1)))


def check_layout(profile, page, lines, work):
    """Lines kept whole on a phone's width, and as tall as the font."""
    wanted = [[number, 0, len(line)] for number, line in enumerate(lines)
              if line]
    found = measure(profile, page, wanted, work,
                    (PHONE_WIDTH, len(lines) * 16 + 200))
    if found["whiteSpace"] != "pre" or found["overflowX"] != "auto":
        raise Failure("the <pre> has white-space %s and overflow-x %s, not "
                      "pre and auto" % (found["whiteSpace"],
                                        found["overflowX"]))
    if found["lineHeight"] != found["fontSize"]:
        raise Failure("the lines are %s tall in a font of %s: block "
                      "characters leave gaps between them"
                      % (found["lineHeight"], found["fontSize"]))
    for (number, _, _), box in zip(wanted, found["boxes"]):
        if box[4] != 1:
            raise Failure("%d CSS pixels wide, line %d breaks into %d"
                          % (PHONE_WIDTH, number + 1, box[4]))
    widest = max([0] + [len(line) for line in lines])
    if widest <= 80 and found["scrolls"]:
        raise Failure("%d columns scroll sideways at %d CSS pixels: the font "
                      "should scale them to the screen" % (widest, PHONE_WIDTH))
    return widest, found["scrolls"]


# --- 4. the pixels ------------------------------------------------------------

def near(pixel, colour):
    return all(abs(p - c) <= TOLERANCE for p, c in zip(pixel, colour))


def pixels_in(image, box):
    """The pixels of a box (CSS pixels) within its line's band."""
    left, top, right, bottom = (int(round(v * SCALE)) for v in box[:4])
    # A run's edges may blend with the characters beside it.
    left += 1
    right -= 1
    top += BAND_INSET * SCALE
    bottom -= BAND_INSET * SCALE
    return [image.pixel(x, y)
            for y in range(max(top, 0), min(bottom, image.height))
            for x in range(max(left, 0), min(right, image.width))]


def check_run(image, box, foreground, background, text):
    pixels = pixels_in(image, box)
    paper = VGA_RGB[background]
    ink = [p for p in pixels if not near(p, paper)]
    if text.strip() == "" or foreground == background:
        if ink:
            return "%r should leave its background bare, but shows %d " \
                   "pixels of other colours" % (text, len(ink))
        return None
    if not ink:
        return "%r shows no ink at all" % text
    rgb = VGA_RGB[foreground]
    counts = {}
    for pixel in ink:
        counts[pixel] = counts.get(pixel, 0) + 1
    common = max(counts, key=counts.get)
    brightest = max(ink, key=sum)
    if not near(common, rgb) or (background == 0 and not near(brightest, rgb)):
        return "%r should be #%02X%02X%02X, its brightest pixel is %s and " \
               "its most common ink %s" % ((text,) + rgb + (brightest, common))
    if background != 0 and not any(near(p, paper) for p in pixels):
        return "%r shows none of its background" % text
    return None


def check_seam(image, upper, lower, colours):
    """The first pixel between two stacked blocks that is neither's colour."""
    x = int(round((upper[0] + upper[2]) / 2 * SCALE))
    middle_of = lambda box: int(round((box[1] + box[3]) / 2 * SCALE))  # noqa
    for y in range(middle_of(upper), middle_of(lower)):
        pixel = image.pixel(x, y)
        if not any(near(pixel, VGA_RGB[c]) for c in colours):
            return "a seam at y=%d: %s" % (y, pixel)
    return None


def check_pixels(profile, page_path, page, lines, work):
    runs = runs_of(lines)
    blocks = stacked_blocks(lines)
    wanted = ([[line, start, end] for line, start, end, _, _, _ in runs] +
              [[line, column, column + 1] for line, column in blocks] +
              [[line + 1, column, column + 1] for line, column in blocks])
    columns = max([1] + [len(line) for line in lines])
    # Wide enough for 80 columns of the page's full 16-pixel font, which a
    # narrower window scales down.
    size = (max(columns * 11 + 64, DESKTOP_WIDTH), len(lines) * 16 + 200)
    found = measure(profile, page, wanted, work, size)
    boxes = found["boxes"]
    shot = os.path.join(work, "page.png")
    chromium(profile, "--window-size=%d,%d" % size, "--screenshot=" + shot,
             "file://" + page_path)
    try:
        image = read_png(shot)
    except PngError as error:
        raise Failure(str(error))
    faults = []
    for run, box in zip(runs, boxes):
        fault = check_run(image, box, run[3], run[4], run[5])
        if fault:
            faults.append("line %d, columns %d-%d: %s"
                          % (run[0] + 1, run[1] + 1, run[2], fault))
    block_boxes = boxes[len(runs):]
    for k, (line, column) in enumerate(blocks):
        colours = (lines[line][column][1][0], lines[line + 1][column][1][0])
        fault = check_seam(image, block_boxes[k],
                           block_boxes[len(blocks) + k], colours)
        if fault:
            faults.append("lines %d-%d, column %d: %s"
                          % (line + 1, line + 2, column + 1, fault))
    return runs, blocks, faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", help="the board file")
    parser.add_argument("page", help="its HTML rendering")
    parser.add_argument("--colors", help="the --colors value, if any")
    parser.add_argument("--title", help="the title the page should carry")
    parser.add_argument("--generated", help="the line under the text")
    parser.add_argument("--version", help="the version the footer names")
    parser.add_argument("--charts", type=int, default=0,
                        help="the charts drawn under the text")
    args = parser.parse_args()
    try:
        import html5lib  # noqa: F401
    except ImportError:
        missing("check_html_page", "python3-html5lib")
    if not os.access(CHROMIUM, os.X_OK):
        missing("check_html_page", "chromium")
    lines, _ = load_source("check_html_page", args.source, args.colors)
    with open(args.page, "rb") as f:
        page = f.read()
    page_path = os.path.abspath(args.page)
    work = tempfile.mkdtemp(prefix="check_html_page.")
    try:
        profile = os.path.join(work, "profile")
        check_markup(page, args.title)
        check_dom(profile, page_path, args, lines)
        widest, scrolls = check_layout(profile, page, lines, work)
        runs, blocks, faults = check_pixels(profile, page_path, page, lines,
                                            work)
    except Failure as failure:
        print("check_html_page: %s: %s" % (args.page, failure))
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if report_faults("check_html_page", "%s does not show %s as it should:"
                     % (args.page, args.source), faults):
        return 1
    inked = sum(1 for run in runs if run[5].strip() and run[3] != run[4])
    print("check_html_page: %s: valid HTML5, its text as the source's, "
          "%d columns on one line each at %d px (%s), %d runs drawn in "
          "their colours (%d bare), %d stacked blocks without a seam"
          % (args.page, widest, PHONE_WIDTH,
             "scrolling" if scrolls else "no need to scroll", inked,
             len(runs) - inked, len(blocks)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
