#!/usr/bin/python3
"""Checks an ans rendering (ANSI art) of a board file in a real art viewer.

    check_ans_image.py SOURCE ANS [--colors PAIRS] [--title TEXT]
                       [--date CCYYMMDD]

SOURCE is the board file (see coded_source.py), ANS the program's ans form
of it, PAIRS a --colors value that changed the default palette, TEXT and
CCYYMMDD what its SAUCE record should carry.

1. The file itself: CP437 text with CR LF line ends and no other control
   byte, no escape sequence but SGR with 0, 1, 5, 30-37 and 40-47, then a
   0x1A and a SAUCE record of 128 bytes: "SAUCE00", the title (cut to 35
   bytes, space-padded), blank author and group, the date, the size of what
   comes before the 0x1A, character data of ANSI type, 80 columns and the
   rows' count, no comment lines, no flags, the font "IBM VGA".
2. Its text, laid out as a PC shows it (80 columns; after the 80th the next
   row starts by itself), must be the source's, row for row, each character
   in its colours: bold brightens the foreground, a background is one of the
   eight dark ones (a bright one shows dark).
3. ansilove reads the same record (-s), and renders the file (with -S, the
   record's width) into a PNG of 8x16 cells in the VGA palette; every cell
   is looked at: a blank one must be its background alone, any other must
   show its foreground and no colour but its two. A report's labels,
   minimums, averages and maximums are runs of their own colours, so each
   is looked at where it shows.

Exit status: 0 when everything holds, 1 when something does not, 2 for bad
arguments, 77 when ansilove is missing outside CI (a skip for CTest's
SKIP_RETURN_CODE).
"""

import argparse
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

ANSILOVE = "/usr/bin/ansilove"
COLUMNS = 80
CELL_WIDTH, CELL_HEIGHT = 8, 16
VGA_RGB = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00),
    (0x00, 0xAA, 0xAA), (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA),
    (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA), (0x55, 0x55, 0x55),
    (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55),
    (0xFF, 0xFF, 0xFF),
]
PC_OF_ANSI_HUE = [0, 4, 2, 6, 1, 5, 3, 7]
ALLOWED_SGR = {0, 1, 5} | set(range(30, 38)) | set(range(40, 48))
SGR = re.compile(rb"\x1b\[([0-9;]*)m")
BLANK = (" ", "\u00a0")


class Failure(Exception):
    pass


# --- 1. the file ---------------------------------------------------------------

def split_sauce(data):
    """The text before the 0x1A and the 128-byte record after it."""
    if len(data) < 129 or data[-129] != 0x1A:
        raise Failure("the file does not end with a 0x1A and 128 bytes")
    text, record = data[:-129], data[-128:]
    if 0x1A in text:
        raise Failure("a 0x1A at offset %d, before the record's"
                      % text.index(0x1A))
    return text, record


def check_record(record, text_size, rows, title, date):
    def field(offset, width):
        return record[offset:offset + width]

    def number(offset, width):
        return int.from_bytes(field(offset, width), "little")

    title_bytes = title.encode("cp437")[:35] if title is not None else None
    wanted = [
        ("id", field(0, 7), b"SAUCE00"),
        ("title", field(7, 35),
         title_bytes.ljust(35, b" ") if title_bytes is not None
         else field(7, 35)),
        ("author", field(42, 20), b" " * 20),
        ("group", field(62, 20), b" " * 20),
        ("date", field(82, 8), date.encode() if date else field(82, 8)),
        ("file size", number(90, 4), text_size),
        ("data type", number(94, 1), 1),
        ("file type", number(95, 1), 1),
        ("width", number(96, 2), COLUMNS),
        ("rows", number(98, 2), rows),
        ("TInfo3 and 4", number(100, 4), 0),
        ("comment lines", number(104, 1), 0),
        ("flags", number(105, 1), 0),
        ("font", field(106, 22), b"IBM VGA".ljust(22, b"\x00")),
    ]
    for name, seen, want in wanted:
        if seen != want:
            raise Failure("the SAUCE record's %s is %r, not %r"
                          % (name, seen, want))


def check_bytes(text):
    for match in re.finditer(rb"\x1b", text):
        sgr = SGR.match(text, match.start())
        if not sgr:
            raise Failure("offset %d: an escape sequence other than SGR: %r"
                          % (match.start(), text[match.start():][:12]))
        parameters = {int(p) if p else 0 for p in sgr.group(1).split(b";")}
        if not parameters <= ALLOWED_SGR:
            raise Failure("offset %d: SGR %r has other parameters than 0, 1,"
                          " 5, 30-37 and 40-47" % (match.start(),
                                                   sgr.group(0)))
    plain = SGR.sub(b"", text)
    for at, byte in enumerate(plain):
        if byte == 0x0D and plain[at + 1:at + 2] == b"\n":
            continue
        if byte == 0x0A and plain[at - 1:at] == b"\r":
            continue
        if byte < 0x20 or byte == 0x7F:
            raise Failure("a control byte 0x%02X in the text" % byte)


# --- 2. the text as a PC shows it ------------------------------------------------

def screen_of(text):
    """The rows of cells (character, (foreground, background, blink)) that the
    file's text gives on an 80-column PC screen, which starts the next row
    as soon as a row's 80th column is written."""
    rows = [[]]
    bold = blink = False
    foreground, background = 7, 0
    at = 0
    while at < len(text):
        sgr = SGR.match(text, at)
        if sgr:
            for p in [int(p) if p else 0 for p in sgr.group(1).split(b";")]:
                if p == 0:
                    bold = blink = False
                    foreground, background = 7, 0
                elif p == 1:
                    bold = True
                elif p == 5:
                    blink = True
                elif 30 <= p <= 37:
                    foreground = PC_OF_ANSI_HUE[p - 30]
                elif 40 <= p <= 47:
                    background = PC_OF_ANSI_HUE[p - 40]
            at = sgr.end()
            continue
        if text[at:at + 2] == b"\r\n":
            rows.append([])
            at += 2
            continue
        style = (foreground | (8 if bold else 0), background, blink)
        rows[-1].append((bytes([text[at]]).decode("cp437"), style))
        if len(rows[-1]) == COLUMNS:
            rows.append([])  # the cursor goes on to the next row at once
        at += 1
    if rows[-1] == []:
        rows.pop()
    return rows


def expected_rows(lines):
    """The source's lines in rows of 80 columns, the backgrounds dark."""
    if lines and lines[-1] == []:
        lines = lines[:-1]
    rows = []
    for line in lines:
        cells = [(char, (style[0], style[1] & 7, style[2]))
                 for char, style in line]
        rows += [cells[at:at + COLUMNS]
                 for at in range(0, max(len(cells), 1), COLUMNS)]
    return rows


def check_screen(seen, wanted):
    for number in range(max(len(seen), len(wanted))):
        row = seen[number] if number < len(seen) else None
        want = wanted[number] if number < len(wanted) else None
        if row != want:
            raise Failure("row %d shows %r, not %r" % (number + 1, row, want))


# --- 3. ansilove -------------------------------------------------------------------

def ansilove(*arguments):
    done = subprocess.run([ANSILOVE] + list(arguments), capture_output=True,
                          timeout=60)
    if done.returncode != 0:
        raise Failure("ansilove failed (%d): %s" % (
            done.returncode, done.stderr.decode(errors="replace")))
    return done.stdout.decode("cp437")


def check_ansilove_record(path, rows, title, date):
    shown = ansilove("-s", path)
    wanted = ["Id: SAUCE v00", "Datatype: 1", "Filetype: 1",
              "Tinfo1: %d" % COLUMNS, "Tinfo2: %d" % rows, "Tinfos: IBM VGA"]
    if title:
        wanted.append("Title: %s" % title[:35])
    if date:
        wanted.append("Date: %s" % date)
    for line in wanted:
        if not re.search(r"^\s*" + re.escape(line) + r"\s*$", shown, re.M):
            raise Failure("ansilove -s does not show %r:\n%s" % (line, shown))


def cell_colours(image, row, column):
    counts = {}
    for y in range(row * CELL_HEIGHT, (row + 1) * CELL_HEIGHT):
        for x in range(column * CELL_WIDTH, (column + 1) * CELL_WIDTH):
            pixel = image.pixel(x, y)
            counts[pixel] = counts.get(pixel, 0) + 1
    return counts


def check_cell(image, row, column, char, style):
    foreground, background = VGA_RGB[style[0]], VGA_RGB[style[1]]
    counts = cell_colours(image, row, column)
    if char in BLANK or foreground == background:
        if set(counts) != {background}:
            return "%r should be its background %s alone, shows %s" % (
                char, background, counts)
        return None
    if not set(counts) <= {foreground, background} or foreground not in counts:
        return "%r should be %s on %s, shows %s" % (char, foreground,
                                                    background, counts)
    return None


def check_image(png, rows):
    try:
        image = read_png(png)
    except PngError as error:
        raise Failure(str(error))
    if image.width != COLUMNS * CELL_WIDTH or image.height < len(rows) * \
            CELL_HEIGHT:
        raise Failure("the image is %dx%d pixels, too small for %d rows of "
                      "80 cells" % (image.width, image.height, len(rows)))
    faults = []
    for number, row in enumerate(rows):
        for column, (char, style) in enumerate(row):
            fault = check_cell(image, number, column, char, style)
            if fault:
                faults.append("row %d, column %d: %s"
                              % (number + 1, column + 1, fault))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", help="the board file")
    parser.add_argument("ans", help="its ans rendering")
    parser.add_argument("--colors", help="the --colors value, if any")
    parser.add_argument("--title", help="the SAUCE record's title")
    parser.add_argument("--date", help="the SAUCE record's date")
    args = parser.parse_args()
    if not os.access(ANSILOVE, os.X_OK):
        missing("check_ans_image", "ansilove")
    lines, _ = load_source("check_ans_image", args.source, args.colors)
    with open(args.ans, "rb") as f:
        data = f.read()
    work = tempfile.mkdtemp(prefix="check_ans_image.")
    try:
        text, record = split_sauce(data)
        check_bytes(text)
        seen = screen_of(text)
        check_screen(seen, expected_rows(lines))
        check_record(record, len(text), len(seen), args.title, args.date)
        # ansilove takes the type from the file's name.
        path = os.path.join(work, "art.ans")
        shutil.copyfile(args.ans, path)
        check_ansilove_record(path, len(seen), args.title, args.date)
        png = os.path.join(work, "art.png")
        ansilove("-q", "-S", "-o", png, path)
        faults = check_image(png, seen)
    except Failure as failure:
        print("check_ans_image: %s: %s" % (args.ans, failure))
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if report_faults("check_ans_image", "ansilove does not show %s as %s "
                     "says:" % (args.ans, args.source), faults):
        return 1
    cells = sum(len(row) for row in seen)
    print("check_ans_image: %s: %d rows, its SAUCE record as it should be, "
          "and in ansilove's image %d cells in their colours"
          % (args.ans, len(seen), cells))
    return 0


if __name__ == "__main__":
    sys.exit(main())
