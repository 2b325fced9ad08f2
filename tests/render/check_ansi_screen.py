#!/usr/bin/python3
"""Checks an ANSI rendering of a board file on a real terminal emulator.

    check_ansi_screen.py SOURCE ANSI [--colors PAIRS]

SOURCE is the board file (0x03 and a digit select a colour, ANSI escape
sequences, CP437 text, perhaps a SAUCE record), ANSI the program's rendering
of it, PAIRS a --colors value such as "0:7,1:11" that changed the default
palette. The rendering is fed to pyte's screen, and every cell's character,
colours and blink are compared with what the source and the palette say,
worked out here on their own (coded_source.py): the source read with
Python's cp437 codec, the colours mapped to pyte's names by the table below.
pyte 0.8 keeps no blink and shows 90-97 and 100-107 as bold: the screen here
keeps both itself. The stream itself may hold no escape sequence but SGR
colours and blink, no control character but LF, and must leave the
terminal reset.

Exit status: 0 when everything matches, 1 on any mismatch, 2 for bad
arguments, 77 when python3-pyte is missing outside CI (a skip for CTest's
SKIP_RETURN_CODE).
"""

import argparse
import re
import sys

sys.dont_write_bytecode = True  # no cache files beside the sources
from coded_source import (load_source, missing,  # noqa: E402
                          report_faults)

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
ALLOWED_SGR_PARAMETERS = ({0, 5} | set(range(30, 38)) | set(range(40, 48)) |
                          set(range(90, 98)) | set(range(100, 108)))
RESET = "\x1b[0m"


def import_pyte():
    try:
        import pyte
    except ImportError:
        missing("check_ansi_screen", "python3-pyte")
    return pyte


def pc_screen(pyte, columns, rows):
    """pyte's screen that also keeps, for each cell, whether its foreground
    and background are bright (SGR 90-97, 100-107) and whether it blinks."""

    class PcScreen(pyte.Screen):
        def __init__(self):
            super().__init__(columns, rows)
            self.bright_foreground = self.bright_background = False
            self.blink = False
            self.extra = {}  # (row, column): (bright fg, bright bg, blink)

        def select_graphic_rendition(self, *attrs):
            passed = []
            for attr in attrs or (0,):
                if attr == 0:
                    self.bright_foreground = self.bright_background = False
                    self.blink = False
                elif 30 <= attr <= 37 or attr == 39:
                    self.bright_foreground = False
                elif 90 <= attr <= 97:
                    self.bright_foreground = True
                    attr -= 60
                elif 40 <= attr <= 47 or attr == 49:
                    self.bright_background = False
                elif 100 <= attr <= 107:
                    self.bright_background = True
                    attr -= 60
                elif attr in (5, 25):
                    self.blink = attr == 5
                    continue
                passed.append(attr)
            if passed:
                super().select_graphic_rendition(*passed)

        def draw(self, data):
            for char in data:
                super().draw(char)
                self.extra[(self.cursor.y, self.cursor.x - 1)] = (
                    self.bright_foreground, self.bright_background,
                    self.blink)

    return PcScreen()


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


def pc_colour_name(pyte_name, bright):
    if pyte_name not in PYTE_NAME_OF_PC_COLOUR:
        return pyte_name
    return PC_COLOUR_NAMES[PYTE_NAME_OF_PC_COLOUR.index(pyte_name) +
                           (8 if bright else 0)]


def describe(char, style):
    foreground, background, blink = style
    return "%r in %s on %s%s" % (char, PC_COLOUR_NAMES[foreground],
                                 PC_COLOUR_NAMES[background],
                                 ", blinking" if blink else "")


def check_cell(screen, row, column, char, style):
    cell = screen.buffer[row][column]
    bright_fg, bright_bg, blink = screen.extra.get((row, column),
                                                   (False, False, False))
    foreground, background, want_blink = style
    want = (PYTE_NAME_OF_PC_COLOUR[foreground & 7], foreground >= 8,
            PYTE_NAME_OF_PC_COLOUR[background & 7], background >= 8,
            want_blink)
    seen = (cell.fg, bright_fg or cell.bold, cell.bg, bright_bg, blink)
    if cell.data == char and seen == want:
        return None
    return "expected %s, saw %r in %s on %s%s" % (
        describe(char, style), cell.data, pc_colour_name(seen[0], seen[1]),
        pc_colour_name(seen[2], seen[3]), ", blinking" if blink else "")


def check_screen(screen, lines):
    faults = []
    for row, line in enumerate(lines):
        buffer_row = screen.buffer[row]
        for column in range(screen.columns):
            cell = buffer_row[column]
            where = "line %d, column %d: " % (row + 1, column + 1)
            if column < len(line):
                char, style = line[column]
                fault = check_cell(screen, row, column, char, style)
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
    screen = pc_screen(pyte, columns, len(lines) + 1)
    # A terminal in "newline mode" starts a line end at column 1, as a
    # terminal whose driver turns LF into CR LF does.
    screen.set_mode(pyte.modes.LNM)
    pyte.Stream(screen).feed(text)
    faults += check_screen(screen, lines)
    if (screen.cursor.attrs != screen.default_char or screen.blink or
            screen.bright_foreground or screen.bright_background):
        faults.append("the terminal is left with colours set")

    if report_faults("check_ansi_screen", "%s does not show %s as it should:"
                     % (args.ansi, args.source), faults):
        return 1
    cells = sum(len(line) for line in lines)
    print("check_ansi_screen: %s: %d screen rows, %d characters, each shown in "
          "its colours" % (args.ansi, len(lines), cells))
    return 0


if __name__ == "__main__":
    sys.exit(main())
