"""What the checkers of the rendered forms share: a board file read on its
own (without the program's code), the default palette and the --colors
value, and the rule for a missing package.

The source's rules, as the board and ANSI art have them:
- 0x03 and a digit select that digit's colour on black (digit 0 at the start,
  carried across line ends) and end bold, blink and reverse; a 0x03 without
  a digit is dropped;
- ESC [ params m with plain parameters (digits and ';') is SGR: 0 (or none)
  the start again, 1 bold (brightens the foreground), 2 and 22 bold off, 5
  and 25 blink, 7 and 27 reverse, 30-37 and 90-97 the foreground, 39 digit
  0's, 40-47 and 100-107 the background, 49 black; 38 and 48 pass over their
  ;5;N or ;2;R;G;B; numbers above 9999 count as 9999;
- ESC [ n C is n spaces (1 for none or 0), on black, unblinking, but none
  past column 80;
- every other escape sequence is dropped whole (CSI, the strings ESC ] P X ^
  _ up to BEL or ESC \\, ESC with intermediates and a final byte); a byte a
  sequence cannot take ends it unfinished and is read on its own;
- LF ends a line; TAB goes on to the next multiple of 8 columns as spaces on
  black; every other control byte (CR among them) and DEL are dropped;
  0x80-0xFF are CP437;
- a SAUCE record at the end (0x1A, perhaps "COMNT" and 64 bytes a comment
  line, 128 bytes from "SAUCE00") is not shown.
"""

import os
import re
import sys

SKIP = 77  # CTest's SKIP_RETURN_CODE for the checkers
TAB_WIDTH = 8
BLACK = 0
LARGEST_NUMBER = 9999
SCREEN_COLUMNS = 80

# The digits' colours, digit 0 first, by the PC's colour numbers.
DEFAULT_PALETTE = [7, 11, 14, 10, 15, 13, 9, 12, 8, 3]

# The PC colour of each ANSI hue: red is ANSI's first bit and the PC's third.
PC_OF_ANSI_HUE = [0, 4, 2, 6, 1, 5, 3, 7]

CSI = re.compile(rb"\x1b\[([\x20-\x3f]*)([\x40-\x7e]?)")
STRING = re.compile(rb"\x1b[\]PX^_][^\x00-\x1f\x7f]*(\x07?)")
ESCAPE = re.compile(rb"\x1b([\x20-\x2f]*)([\x30-\x7e]?)")


def missing(checker, package):
    """Ends the checker: a skip, or a failure under CI, which needs it."""
    if os.environ.get("CI", "") not in ("", "0", "false"):
        print("%s: %s is missing, and CI needs it" % (checker, package))
        sys.exit(1)
    print("%s: skipped: %s is not installed" % (checker, package))
    sys.exit(SKIP)


def report_faults(checker, heading, faults):
    """Prints the faults found (the first 40) under a heading; returns the
    exit status they give: 1, or 0 when there are none."""
    if not faults:
        return 0
    print("%s: %s" % (checker, heading))
    for fault in faults[:40]:
        print("  " + fault)
    if len(faults) > 40:
        print("  ... and %d more" % (len(faults) - 40))
    return 1


def parse_palette(pairs):
    """The default palette changed by a --colors value such as "0:7,1:11"."""
    palette = list(DEFAULT_PALETTE)
    for item in pairs.split(","):
        match = re.fullmatch(r"([0-9]):([0-9]{1,2})", item)
        if not match or int(match.group(2)) > 15:
            raise ValueError("bad --colors item %r" % item)
        palette[int(match.group(1))] = int(match.group(2))
    return palette


def load_source(checker, source_path, colors):
    """The source's lines (see read_lines) and the palette a --colors value
    gives; ends the checker with status 2 for a bad value."""
    try:
        palette = parse_palette(colors) if colors else DEFAULT_PALETTE
    except ValueError as error:
        print("%s: %s" % (checker, error))
        sys.exit(2)
    with open(source_path, "rb") as f:
        return read_lines(f.read(), palette), palette


def sauce_start(source):
    """Where the source's SAUCE record (from its 0x1A) starts, or None."""
    if len(source) < 128 or source[-128:-121] != b"SAUCE00":
        return None
    record = len(source) - 128
    lines = source[-24]
    if lines:
        mark = record - 5 - 64 * lines - 1
        if mark >= 0 and source[mark] == 0x1A and \
                source[mark + 1:mark + 6] == b"COMNT":
            return mark
    if source[record - 1:record] == b"\x1a":
        return record - 1
    return None


def sauce_title(source):
    """The title of the source's SAUCE record, or None."""
    if sauce_start(source) is None:
        return None
    title = source[-121:-86].rstrip(b" \x00").decode("cp437")
    return "".join(c for c in title if ord(c) >= 0x20 and c != "\x7f")


class Colours:
    """The colour state: what was selected, and how it shows."""

    def __init__(self, palette):
        self.palette = palette
        self.digit(0)

    def digit(self, digit):
        self.foreground = self.palette[digit]
        self.background = BLACK
        self.bold = self.blink = self.reverse = False

    def sgr(self, parameters):
        skip = 0
        extended = False
        for p in parameters:
            if extended:
                skip = {5: 1, 2: 3}.get(p, 0)
                extended = False
            elif skip:
                skip -= 1
            elif p in (38, 48):
                extended = True
            else:
                self.apply(p)

    def apply(self, p):
        if p == 0:
            self.digit(0)
        elif p == 1:
            self.bold = True
        elif p in (2, 22):
            self.bold = False
        elif p in (5, 25):
            self.blink = p == 5
        elif p in (7, 27):
            self.reverse = p == 7
        elif 30 <= p <= 37:
            self.foreground = PC_OF_ANSI_HUE[p - 30]
        elif p == 39:
            self.foreground = self.palette[0]
        elif 40 <= p <= 47:
            self.background = PC_OF_ANSI_HUE[p - 40]
        elif p == 49:
            self.background = BLACK
        elif 90 <= p <= 97:
            self.foreground = 8 + PC_OF_ANSI_HUE[p - 90]
        elif 100 <= p <= 107:
            self.background = 8 + PC_OF_ANSI_HUE[p - 100]

    def style(self):
        """(foreground, background, blink), as PC colours."""
        foreground = self.foreground | (8 if self.bold else 0)
        background = self.background
        if self.reverse:
            foreground, background = background, foreground
        return (foreground, background, self.blink)

    def skipped(self):
        """The style of cells the cursor moves over."""
        return (self.style()[0], BLACK, False)


def numbers(text):
    return [min(int(p), LARGEST_NUMBER) if p else 0
            for p in text.decode().split(";")]


def read_escape(source, i, colours, lines):
    """Reads the escape sequence at source[i]; returns where reading goes on."""
    if source[i + 1:i + 2] == b"[":
        match = CSI.match(source, i)
        if not match.group(2):
            return match.end()  # unfinished: the byte after is read anew
        parameters, final = match.group(1), match.group(2)
        if re.fullmatch(rb"[0-9;]*", parameters):
            if final == b"m":
                colours.sgr(numbers(parameters))
            elif final == b"C":
                count = min(max(numbers(parameters)[0], 1),
                            max(SCREEN_COLUMNS - len(lines[-1]), 0))
                lines[-1].extend([(" ", colours.skipped())] * count)
        return match.end()
    match = STRING.match(source, i)
    if match:
        return match.end()  # ended by BEL, or by what it cannot take
    match = ESCAPE.match(source, i)
    return match.end()


def read_lines(source, palette=DEFAULT_PALETTE):
    """The lines of the source's bytes, each a list of (character, style),
    style being (foreground, background, blink) in PC colours.

    A source that ends with a line end has an empty last line."""
    end = sauce_start(source)
    if end is not None:
        source = source[:end]
    colours = Colours(palette)
    lines = [[]]
    i = 0
    while i < len(source):
        byte = source[i]
        if byte == 0x03:
            if i + 1 < len(source) and 0x30 <= source[i + 1] <= 0x39:
                i += 1
                colours.digit(source[i] - 0x30)
        elif byte == 0x1B:
            i = read_escape(source, i, colours, lines)
            continue
        elif byte == 0x0A:
            lines.append([])
        elif byte == 0x09:
            spaces = TAB_WIDTH - len(lines[-1]) % TAB_WIDTH
            lines[-1].extend([(" ", colours.skipped())] * spaces)
        elif byte >= 0x20 and byte != 0x7F:
            lines[-1].append((bytes([byte]).decode("cp437"),
                              colours.style()))
        i += 1
    return lines
