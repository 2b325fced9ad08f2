"""What the checkers of the rendered forms share: a colour-coded source read
on its own (without the program's code), the default palette and the
--colors value, and the rule for a missing package.

The source's rules: 0x03 and a digit select that digit's colour (digit 0 at
the start, carried across line ends); a 0x03 without a digit is dropped; LF
ends a line; TAB goes on to the next multiple of 8 columns; every other
control byte (CR and ESC among them) is dropped; 0x80-0xFF are CP437.
"""

import os
import re
import sys

SKIP = 77  # CTest's SKIP_RETURN_CODE for the checkers
TAB_WIDTH = 8

# The digits' colours, digit 0 first, by the PC's colour numbers.
DEFAULT_PALETTE = [7, 11, 14, 10, 15, 13, 9, 12, 8, 3]


def missing(checker, package):
    """Ends the checker: a skip, or a failure under CI, which needs it."""
    if os.environ.get("CI", "") not in ("", "0", "false"):
        print("%s: %s is missing, and CI needs it" % (checker, package))
        sys.exit(1)
    print("%s: skipped: %s is not installed" % (checker, package))
    sys.exit(SKIP)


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
        return read_lines(f.read()), palette


def read_lines(source):
    """The lines of the source's bytes, each a list of (character, digit).

    A source that ends with a line end has an empty last line."""
    lines = [[]]
    digit = 0
    i = 0
    while i < len(source):
        byte = source[i]
        if byte == 0x03:
            if i + 1 < len(source) and 0x30 <= source[i + 1] <= 0x39:
                i += 1
                digit = source[i] - 0x30
        elif byte == 0x0A:
            lines.append([])
        elif byte == 0x09:
            spaces = TAB_WIDTH - len(lines[-1]) % TAB_WIDTH
            lines[-1].extend([(" ", digit)] * spaces)
        elif byte >= 0x20 and byte != 0x7F:
            lines[-1].append((bytes([byte]).decode("cp437"), digit))
        i += 1
    return lines
