#!/usr/bin/python3
"""Checks an HTML rendering of a colour-coded file in a real browser.

    check_html_page.py SOURCE PAGE [--colors PAIRS] [--title TEXT]

SOURCE is the colour-coded file (0x03 and a digit select a colour, CP437
text), PAGE the program's page for it, PAIRS a --colors value that changed
the default palette, TEXT the title the page should carry.

1. html5lib's strict HTML5 parser must read the page without an error; the
   page must set lang and charset, and hold no script, no external file and
   no event handler.
2. Headless Chromium loads the page; the document it ends with (--dump-dom)
   must hold no script element, the title, and in its <pre> the source's
   text, character for character, read here with Python's cp437 codec.
3. Chromium takes a screenshot of the page, and every run of one colour in
   the source is looked at where it shows: a run with visible characters
   must be drawn in the palette's colour (its brightest pixels and most
   common ink), a run of spaces must leave the background bare. Where each
   run sits is measured in a copy of the page to which this script adds a
   script of its own; the screenshot is of the page as it is.

Exit status: 0 when everything holds, 1 when something does not, 2 for bad
arguments, 77 when python3-html5lib or chromium is missing outside CI (a
skip for CTest's SKIP_RETURN_CODE).
"""

import argparse
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.dont_write_bytecode = True  # no cache files beside the sources
from coded_source import load_source, missing  # noqa: E402

CHROMIUM = "/usr/bin/chromium"
SCALE = 2  # device pixels per CSS pixel: thick enough strokes to read
VGA_RGB = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00),
    (0x00, 0xAA, 0xAA), (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA),
    (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA), (0x55, 0x55, 0x55),
    (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55),
    (0xFF, 0xFF, 0xFF),
]
BACKGROUND = (0, 0, 0)
# How far a pixel may be from a colour and still be that colour.
TOLERANCE = 12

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
  var boxes = WANTED.map(function (w) {
    var range = document.createRange();
    var start = at(lineStarts[w[0]] + w[1]), end = at(lineStarts[w[0]] + w[2]);
    range.setStart(start[0], start[1]);
    range.setEnd(end[0], end[1]);
    var r = range.getBoundingClientRect();
    return [r.left, r.top, r.right, r.bottom];
  });
  var out = document.createElement("div");
  out.id = "vavuveve-boxes";
  out.textContent = JSON.stringify(boxes);
  document.body.appendChild(out);
})();
</script>
"""


class Failure(Exception):
    pass


def runs_of(lines, palette):
    """(line, first column, end column, PC colour, text) of each run."""
    runs = []
    for number, line in enumerate(lines):
        start = 0
        for column in range(1, len(line) + 1):
            if (column == len(line) or
                    palette[line[column][1]] != palette[line[start][1]]):
                text = "".join(char for char, _ in line[start:column])
                runs.append((number, start, column, palette[line[start][1]],
                             text))
                start = column
    return runs


# --- 1. the page as an HTML5 parser reads it ---------------------------------

def element_text(element):
    return "".join(element.itertext())


def check_markup(page, title):
    import html5lib
    try:
        tree = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False
                                   ).parse(page)
    except html5lib.html5parser.ParseError as error:
        raise Failure("not valid HTML5: %s" % error)
    if not tree.get("lang"):
        raise Failure("the <html> element sets no lang")
    charsets = [m.get("charset", "").lower() for m in tree.iter("meta")]
    if charsets != ["utf-8"]:
        raise Failure("the page does not declare UTF-8 once: %s" % charsets)
    for tag in ("script", "link", "img", "iframe", "object", "embed", "base"):
        if tree.find(".//" + tag) is not None:
            raise Failure("the page holds a <%s>" % tag)
    for element in tree.iter():
        if any(name.lower().startswith("on") for name in element.keys()):
            raise Failure("<%s> has an event handler" % element.tag)
    styles = " ".join(element_text(s) for s in tree.iter("style"))
    if re.search(r"url\(|@import|@font-face", styles):
        raise Failure("the style block loads something from outside")
    if title is not None and element_text(tree.find(".//title")) != title:
        raise Failure("the title is %r, not %r"
                      % (element_text(tree.find(".//title")), title))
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


def check_dom(profile, page_path, title, lines):
    import html5lib
    dom = chromium(profile, "--dump-dom", "file://" + page_path)
    tree = html5lib.parse(dom, namespaceHTMLElements=False)
    if tree.find(".//script") is not None:
        raise Failure("the loaded page holds a script element")
    shown_title = element_text(tree.find(".//title"))
    if title is not None and shown_title != title:
        raise Failure("the browser shows the title %r, not %r"
                      % (shown_title, title))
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


# --- 3. the pixels ------------------------------------------------------------

def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(kind, row, previous, step):
    out = bytearray(row)
    if kind == 1:
        for i in range(step, len(out)):
            out[i] = (out[i] + out[i - step]) & 0xFF
    elif kind == 2:
        for i in range(len(out)):
            out[i] = (out[i] + previous[i]) & 0xFF
    elif kind == 3:
        for i in range(len(out)):
            left = out[i - step] if i >= step else 0
            out[i] = (out[i] + ((left + previous[i]) >> 1)) & 0xFF
    elif kind == 4:
        for i in range(len(out)):
            left = out[i - step] if i >= step else 0
            up_left = previous[i - step] if i >= step else 0
            out[i] = (out[i] + paeth(left, previous[i], up_left)) & 0xFF
    return out


def read_png(path):
    """(width, height, rows of bytes, bytes per pixel) of an 8-bit RGB(A) PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("%s is not a PNG" % path)
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace != 0:
        raise Failure("unexpected PNG format %s" % (header,))
    step = 3 if colour_type == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        previous = unfilter(raw[start], raw[start + 1:start + 1 + stride],
                            previous, step)
        rows.append(previous)
    return width, height, rows, step


def near(pixel, colour):
    return all(abs(p - c) <= TOLERANCE for p, c in zip(pixel, colour))


def ink_in(image, box):
    """The pixels in a box (CSS pixels) that are not the background."""
    width, height, rows, step = image
    left, top, right, bottom = (int(round(v * SCALE)) for v in box)
    ink = []
    for y in range(max(top, 0), min(bottom, height)):
        row = rows[y]
        for x in range(max(left, 0), min(right, width)):
            pixel = tuple(row[x * step:x * step + 3])
            if not near(pixel, BACKGROUND):
                ink.append(pixel)
    return ink


def check_run(image, box, colour, text):
    ink = ink_in(image, box)
    rgb = VGA_RGB[colour]
    if text.strip() == "" or rgb == BACKGROUND:
        if ink:
            return "%r should leave the background bare, but shows %d " \
                   "pixels of ink" % (text, len(ink))
        return None
    if not ink:
        return "%r shows no ink at all" % text
    brightest = max(ink, key=sum)
    counts = {}
    for pixel in ink:
        counts[pixel] = counts.get(pixel, 0) + 1
    common = max(counts, key=counts.get)
    if not near(brightest, rgb) or not near(common, rgb):
        return "%r should be #%02X%02X%02X, its brightest pixel is %s and " \
               "its most common ink %s" % ((text,) + rgb + (brightest, common))
    return None


def measure(profile, page, runs, work, size):
    wanted = json.dumps([[line, start, end] for line, start, end, _, _ in runs])
    marked = page.replace(b"</body>", MEASURE_SCRIPT.replace(
        "WANTED", wanted).encode() + b"</body>", 1)
    path = os.path.join(work, "measured.html")
    with open(path, "wb") as f:
        f.write(marked)
    dom = chromium(profile, "--window-size=%d,%d" % size, "--dump-dom",
                   "file://" + path).decode()
    match = re.search(r'<div id="vavuveve-boxes">(.*?)</div>', dom)
    if not match:
        raise Failure("the measuring copy of the page gave no positions")
    return json.loads(match.group(1))


def check_pixels(profile, page_path, page, lines, palette, work):
    runs = runs_of(lines, palette)
    columns = max([1] + [len(line) for line in lines])
    size = (columns * 11 + 64, len(lines) * 22 + 64)
    boxes = measure(profile, page, runs, work, size)
    shot = os.path.join(work, "page.png")
    chromium(profile, "--window-size=%d,%d" % size, "--screenshot=" + shot,
             "file://" + page_path)
    image = read_png(shot)
    faults = []
    for run, box in zip(runs, boxes):
        fault = check_run(image, box, run[3], run[4])
        if fault:
            faults.append("line %d, columns %d-%d: %s"
                          % (run[0] + 1, run[1] + 1, run[2], fault))
    return runs, faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", help="the colour-coded file")
    parser.add_argument("page", help="its HTML rendering")
    parser.add_argument("--colors", help="the --colors value, if any")
    parser.add_argument("--title", help="the title the page should carry")
    args = parser.parse_args()
    try:
        import html5lib  # noqa: F401
    except ImportError:
        missing("check_html_page", "python3-html5lib")
    if not os.access(CHROMIUM, os.X_OK):
        missing("check_html_page", "chromium")
    lines, palette = load_source("check_html_page", args.source, args.colors)
    with open(args.page, "rb") as f:
        page = f.read()
    page_path = os.path.abspath(args.page)
    work = tempfile.mkdtemp(prefix="check_html_page.")
    try:
        profile = os.path.join(work, "profile")
        check_markup(page, args.title)
        check_dom(profile, page_path, args.title, lines)
        runs, faults = check_pixels(profile, page_path, page, lines, palette,
                                    work)
    except Failure as failure:
        print("check_html_page: %s: %s" % (args.page, failure))
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if faults:
        print("check_html_page: %s does not show %s as it should:"
              % (args.page, args.source))
        for fault in faults[:40]:
            print("  " + fault)
        return 1
    inked = sum(1 for run in runs if run[4].strip())
    print("check_html_page: %s: valid HTML5, its text as the source's, and "
          "%d runs drawn in their colours (%d of spaces bare)"
          % (args.page, inked, len(runs) - inked))
    return 0


if __name__ == "__main__":
    sys.exit(main())
