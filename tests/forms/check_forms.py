#!/usr/bin/python3
"""Runs the real program on a sample board and checks each report form.

    check_forms.py --app APP --sample-tool TOOL CHECK

CHECK is one of:
  ansi   the sample report as ansi on standard output, on pyte's screen
  fixture  --view of a fixture with every digit, every high byte and stray
         control bytes, on pyte's screen
  html   the sample report's page in Chromium, and a board named
         <script>alert(1)</script>
  json   the JSON form against docs/report.schema.json, its figures against
         the bbs report's, a CP437 name, and nulls with no user
  text   the text form against the bbs report without its codes
  view   --view of the report equal to --format=ansi of the same run, and a
         missing file
Exit status 0 when the check passes, 1 when it fails, 77 for a missing
Debian package outside CI.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
RENDER = os.path.join(os.path.dirname(HERE), "render")
SCHEMA = os.path.join(os.path.dirname(os.path.dirname(HERE)), "docs",
                      "report.schema.json")
sys.dont_write_bytecode = True
sys.path.insert(0, RENDER)
from coded_source import missing  # noqa: E402


def fail(message):
    print("check_forms: " + message)
    sys.exit(1)


def run(args, cwd, env=None):
    done = subprocess.run(args, cwd=cwd, capture_output=True, env=env)
    return done.returncode, done.stdout, done.stderr


def config_record(data_directory, name):
    record = bytearray(5660)
    record[204:204 + len(data_directory)] = data_directory
    record[772:772 + len(name)] = name
    return bytes(record)


class Board:
    def __init__(self, app, tool, folder):
        self.app, self.folder = app, folder
        subprocess.run([tool, folder], check=True, capture_output=True)

    def report(self, *args):
        status, out, err = run([self.app] + list(args), self.folder,
                               dict(os.environ, TZ="UTC"))
        if status != 0:
            fail("%s exited %d: %s" % (args, status, err.decode()))
        return out

    def bbs(self):
        self.report("STATS.ANS")
        with open(os.path.join(self.folder, "STATS.ANS"), "rb") as f:
            return f.read()


def checker(script, *args):
    done = subprocess.run(["/usr/bin/python3", os.path.join(RENDER, script)]
                          + list(args))
    if done.returncode != 0:
        sys.exit(done.returncode)


def write(folder, name, data):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def check_ansi(board, scratch):
    source = write(scratch, "report.bbs", board.bbs())
    ansi = write(scratch, "report.ansi", board.report("--format=ansi", "-"))
    checker("check_ansi_screen.py", source, ansi)
    colours = "0:15,2:1,7:4"
    ansi = write(scratch, "colours.ansi",
                 board.report("--format", "ansi", "--colors=" + colours, "-"))
    checker("check_ansi_screen.py", source, ansi, "--colors", colours)


def check_fixture(board, scratch):
    coded = b"".join(b"\x03%d digit %d " % (d, d) for d in range(10))
    coded += b"\r\n" + bytes(range(0x80, 0x100)) + b"\r\n"
    coded += b"stray \x03 code, \x03x, ESC \x1b[2J, BEL \x07, NUL \x00, DEL \x7f,"
    coded += b" tab\there, lone CR\rend\n\x03"
    source = write(scratch, "FIXTURE.ANS", coded)
    status, out, err = run([board.app, "--view", source], scratch)
    if status != 0:
        fail("--view of the fixture: %d %s" % (status, err))
    checker("check_ansi_screen.py", source, write(scratch, "fixture.ansi", out))


def check_html(board, scratch):
    source = write(scratch, "report.bbs", board.bbs())
    page = write(scratch, "report.html", board.report("--format=html", "-"))
    checker("check_html_page.py", source, page,
            "--title", "The Rusty Modem BBS: user statistics")
    evil = b"<script>alert(1)</script>"
    write(board.folder, "Config.dat", config_record(b"DATA\\", evil))
    source = write(scratch, "evil.bbs", board.bbs())
    page = write(scratch, "evil.html", board.report("--format=html", "-"))
    checker("check_html_page.py", source, page,
            "--title", evil.decode() + ": user statistics")


# The numbers of the report's lines, quantity by quantity, in order, with the
# printf format each is shown in.
LINE_QUANTITIES = [
    ("age", "%.0f"), ("logons", "%.0f"), ("days_since_first_logon", "%.0f"),
    ("days_since_last_logon", "%.0f"), ("time_online_hours", "%.0f"),
    ("modem_speed", "%.0f"), ("email_sent", "%.0f"),
    ("feedback_sent", "%.0f"), ("msgs_posted", "%.0f"), ("msgs_read", "%.0f"),
    ("chains_run", "%.0f"), ("gfiles_read", "%.0f"), ("uploads", "%.0f"),
    ("upload_megabytes", "%.0f"), ("downloads", "%.0f"),
    ("download_megabytes", "%.0f"), ("ratio", "%.2f"),
]


def validate(document):
    try:
        import jsonschema
    except ImportError:
        missing("check_forms", "python3-jsonschema")
    with open(SCHEMA) as f:
        jsonschema.validate(document, json.load(f))


def check_json(board, scratch):
    bbs = board.bbs()
    document = json.loads(board.report("--format=json", "-"))
    validate(document)
    text = re.sub(rb"\x03[0-9]", b"", bbs).decode("cp437")
    shown = re.findall(r"[0-9]+(?:\.[0-9]+)?", text.split("(min/ave/max)")[1])
    expected = []
    for name, form in LINE_QUANTITIES:
        figures = document["statistics"][name]
        expected += [form % figures[k] for k in ("min", "avg", "max")]
    if shown != expected:
        fail("JSON figures %s, report %s" % (expected, shown))
    if document["user_count"] != int(re.search(r"Users: (\d+)", text)[1]):
        fail("user_count")
    if not re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d",
                        document["generated_at"]):
        fail("generated_at " + document["generated_at"])
    write(board.folder, "Config.dat", config_record(b"NONE\\", b"Caf\x81 \xf0"))
    os.makedirs(os.path.join(board.folder, "NONE"))
    write(os.path.join(board.folder, "NONE"), "USER.LST", b"")
    empty = json.loads(board.report("--format=json", "-"))
    validate(empty)
    if empty["system_name"] != "Caf\u00fc \u2261":
        fail("system name " + repr(empty["system_name"]))
    if empty["user_count"] != 0 or any(
            v is not None for q in empty["statistics"].values()
            for v in q.values()):
        fail("no user should give nulls: %s" % empty["statistics"])


def check_text(board, scratch):
    bbs = board.bbs()
    expected = re.sub(rb"\x03[0-9]", b"", bbs).replace(b"\r\n", b"\n")
    expected = expected.decode("cp437").encode("utf-8")
    text = board.report("--format=text", "-")
    if text != expected:
        fail("text form %r, expected %r" % (text[:200], expected[:200]))


def check_view(board, scratch):
    board.report("--format=ansi", "STATS.ANS")
    with open(os.path.join(board.folder, "STATS.ANS"), "rb") as f:
        ansi_file = f.read()
    board.report("STATS.ANS")
    viewed = board.report("--view", "STATS.ANS")
    if viewed != ansi_file:
        fail("--view differs from --format=ansi")
    status, out, err = run([board.app, "--view", "MISSING.ANS"], board.folder)
    if status != 1 or out != b"" or not err.startswith(b"VAVUveve: MISSING.ANS: "):
        fail("--view of a missing file: %d %r %r" % (status, out, err))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--sample-tool", required=True)
    parser.add_argument("check", choices=["ansi", "fixture", "html", "json",
                                          "text", "view"])
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        board = Board(args.app, args.sample_tool, os.path.join(scratch, "bbs"))
        globals()["check_" + args.check](board, scratch)
    print("check_forms %s: passed" % args.check)


if __name__ == "__main__":
    main()
