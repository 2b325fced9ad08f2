#!/usr/bin/python3
"""Checks an ANSI rendering of a colour-coded file on a real terminal emulator.

    check_ansi_screen.py SOURCE ANSI [--colors PAIRS]

SOURCE is the colour-coded file (0x03 and a digit select a colour, CP437
text), ANSI the program's rendering of it, PAIRS a --colors value such as
"0:7,1:11" that changed the default palette. The rendering is fed to pyte's
screen, and every cell's character and colour is compared with what the
source and the palette say, worked out here on their own: the source read
with Python's cp437 codec, the digits' colours mapped to pyte's names by the
table below. The stream itself may hold no escape sequence but SGR colours,
no control character but LF, and must leave the terminal reset.

Exit status: 0 when everything matches, 1 on any mismatch, 2 for bad
arguments, 77 when python3-pyte is missing outside CI (a skip for CTest's
SKIP_RETURN_CODE).
"""

import argparse
import re
import sys

sys.dont_write_bytecode = True  # no cache files beside the sources
from coded_source import load_source, missing  # noqa: E402

PC_COLOUR_NAMES = [
    "black", "blue", "green", "cyan", "red", "magenta", "brown",
    "light grey", "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow", "white",
]

# pyte names the eight colours of SGR 30-37; 90-97 are the same names, bright.
PYTE_NAME_OF_PC_COLOUR = [
    "black", "blue", "green", "cyan", "red", "magenta", "brown", "white",
]

SGR = re.compile(r"\x1b\[([0-9;]*)m")
ALLOWED_SGR_PARAMETERS = {0, 40} | set(range(30, 38)) | set(range(90, 98))
RESET = "\x1b[0m"


def import_pyte():
    try:
        import pyte
    except ImportError:
        missing("check_ansi_screen", "python3-pyte")
    return pyte


def check_stream(text):
    """Faults of the stream itself: escapes, controls and resets."""
    faults = []
    for at, char in enumerate(text):
        if char == "\x1b":
            match = SGR.match(text, at)
            if not match:
                faults.append("offset %d: an escape sequence other than SGR: %r"
                              % (at, text[at:at + 12]))
                continue
            parameters = [int(p) if p else 0
                          for p in match.group(1).split(";")]
            if not set(parameters) <= ALLOWED_SGR_PARAMETERS:
                faults.append("offset %d: SGR with other than colours: %r"
                              % (at, match.group(0)))
    plain = SGR.sub("", text)
    for at, char in enumerate(plain):
        code = ord(char)
        if (code < 0x20 and char != "\n") or 0x7F <= code <= 0x9F:
            faults.append("a control character U+%04X in the text" % code)
    for at, char in enumerate(text):
        if char == "\n" and not text[:at].endswith(RESET):
            faults.append("offset %d: a line end without a reset before it"
                          % at)
    if text and not (text.endswith(RESET) or text.endswith(RESET + "\n")):
        faults.append("the output does not end with a reset")
    return faults


def shown_colour(cell):
    """A cell's foreground as (pyte colour name, bright)."""
    # Newer pyte names the bright colours "brightred" and so on; 0.8 keeps
    # the name and sets bold, which nothing else here can set.
    if cell.fg.startswith("bright"):
        return cell.fg[len("bright"):], True
    return cell.fg, cell.bold


def pc_colour_name(pyte_name, bright):
    if pyte_name not in PYTE_NAME_OF_PC_COLOUR:
        return pyte_name
    return PC_COLOUR_NAMES[PYTE_NAME_OF_PC_COLOUR.index(pyte_name) +
                           (8 if bright else 0)]


def describe(char, colour):
    return "%r in %s" % (char, colour)


def check_cell(cell, char, pc_colour):
    want = (PYTE_NAME_OF_PC_COLOUR[pc_colour & 7], pc_colour >= 8)
    if cell.data == char and shown_colour(cell) == want and cell.bg == "black":
        return None
    seen = "%s on %s" % (pc_colour_name(*shown_colour(cell)), cell.bg)
    return "expected %s on black, saw %r in %s" % (
        describe(char, PC_COLOUR_NAMES[pc_colour]), cell.data, seen)


def check_screen(screen, lines, palette):
    faults = []
    for row, line in enumerate(lines):
        buffer_row = screen.buffer[row]
        for column in range(screen.columns):
            cell = buffer_row[column]
            where = "line %d, column %d: " % (row + 1, column + 1)
            if column < len(line):
                char, digit = line[column]
                fault = check_cell(cell, char, palette[digit])
                if fault:
                    faults.append(where + fault)
            elif cell.data != " " or cell.fg != "default":
                faults.append(where + "expected nothing, saw %r" % cell.data)
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", help="the colour-coded file")
    parser.add_argument("ansi", help="its ANSI rendering")
    parser.add_argument("--colors", help="the --colors value, if any")
    args = parser.parse_args()
    pyte = import_pyte()
    lines, palette = load_source("check_ansi_screen", args.source, args.colors)
    with open(args.ansi, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as error:
        print("check_ansi_screen: %s is not UTF-8: %s" % (args.ansi, error))
        return 1
    faults = check_stream(text)

    columns = max([80] + [len(line) + 1 for line in lines])
    screen = pyte.Screen(columns, len(lines) + 1)
    # A terminal in "newline mode" starts a line end at column 1, as a
    # terminal whose driver turns LF into CR LF does.
    screen.set_mode(pyte.modes.LNM)
    pyte.Stream(screen).feed(text)
    faults += check_screen(screen, lines, palette)
    if screen.cursor.attrs != screen.default_char:
        faults.append("the terminal is left with colours set")

    if faults:
        print("check_ansi_screen: %s does not show %s as it should:"
              % (args.ansi, args.source))
        for fault in faults[:40]:
            print("  " + fault)
        if len(faults) > 40:
            print("  ... and %d more" % (len(faults) - 40))
        return 1
    cells = sum(len(line) for line in lines)
    print("check_ansi_screen: %s: %d screen rows, %d characters, each shown with "
          "its colour on black" % (args.ansi, len(lines), cells))
    return 0


if __name__ == "__main__":
    sys.exit(main())
