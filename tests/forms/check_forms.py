#!/usr/bin/python3
"""Runs the real program on a sample board and checks each report form.

    check_forms.py --app APP --sample-tool TOOL --render-tool TOOL CHECK

CHECK is one of:
  ans    the sample report in the ans form (render_tool), in ansilove, with
         the default palette and another
  charts a board whose buckets are known: the page's charts in Chromium
         (each bar's height read off a screenshot; at 1000 and 390 pixels
         nothing cut nor scrolled, no label touching, the maxima seen, a
         missed night's gap measured), the JSON's buckets and the text
         form's block bars with --charts
  ansi   the sample report as ansi on standard output, on pyte's screen
  art    --view of ANSI art (colours, backgrounds, blink, reverse, the cursor
         moving on, other sequences, a wide line, a SAUCE record), from the
         file and through a pipe on standard input, on pyte's screen and in
         Chromium, and in the ans form and the page as a
         caller that reads the record first writes them (render_tool)
  blocks --view of rows of block and box characters as a page in Chromium:
         they join without a seam
  fixture  --view of a fixture with every digit, every high byte and stray
         control bytes, on pyte's screen
  html   the sample report's page in Chromium, and a board named
         <script>alert(1)</script>
  json   the JSON form against docs/report.schema.json, its figures against
         the bbs report's, a CP437 name, and nulls with no user
  page   the sample report's page as a sysop publishes it, with the line of
         the run's date and time under it (render_tool), in Chromium
  text   the text form against the bbs report without its codes
  view   --view of the report equal to --format=ansi of the same run, and a
         missing file
Exit status 0 when the check passes, 1 when it fails, 77 for a missing
Debian package outside CI.
"""
import argparse
import calendar
import json
import os
import re
import subprocess
import sys
import tempfile
import time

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


REPORT_TITLE = "The Rusty Modem BBS: user statistics"
GENERATED = "Generated 2026-12-22 04:30 +01:00"
SAUCE_DATE = "20261222"


class Board:
    def __init__(self, app, tool, render_tool, folder):
        self.app, self.render_tool, self.folder = app, render_tool, folder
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

    def version(self):
        return self.report("--version").split(b"\n")[0].split()[1].decode()

    def view(self, name, form, cwd):
        status, out, err = run([self.app, "--view", name, "--format=" + form],
                               cwd)
        if status != 0:
            fail("--view %s --format=%s: %d %s" % (name, form, status, err))
        return out

    def rendered(self, form, source, *args):
        status, out, err = run([self.render_tool, form, source] + list(args),
                               self.folder)
        if status != 0:
            fail("render_tool %s %s: %d %s" % (form, source, status, err))
        return out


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


def generated_line(page):
    """The line a report's page shows under the text: when the run took its
    time, as the run's local clock showed it."""
    with open(page, encoding="utf-8") as f:
        found = re.search(r"<p>(Generated [0-9]{4}-[0-9]{2}-[0-9]{2} "
                          r"[0-9]{2}:[0-9]{2} (?:[+-][0-9]{2}:[0-9]{2}|UTC))</p>",
                          f.read())
    if found is None:
        fail("%s: no line with the run's date and time under the report" % page)
    return found.group(1)


def check_html(board, scratch):
    source = write(scratch, "report.bbs", board.bbs())
    page = write(scratch, "report.html", board.report("--format=html", "-"))
    checker("check_html_page.py", source, page, "--title", REPORT_TITLE,
            "--version", board.version(), "--generated", generated_line(page),
            "--charts", "7")
    evil = b"<script>alert(1)</script>"
    write(board.folder, "Config.dat", config_record(b"DATA\\", evil))
    source = write(scratch, "evil.bbs", board.bbs())
    page = write(scratch, "evil.html", board.report("--format=html", "-"))
    checker("check_html_page.py", source, page,
            "--title", evil.decode() + ": user statistics",
            "--generated", generated_line(page), "--charts", "7")


def check_page(board, scratch):
    source = write(scratch, "report.bbs", board.bbs())
    page = write(scratch, "report.html",
                 board.rendered("html", source, "--title", REPORT_TITLE,
                                "--generated", GENERATED))
    checker("check_html_page.py", source, page, "--title", REPORT_TITLE,
            "--generated", GENERATED, "--version", board.version())


def check_ans(board, scratch):
    source = write(scratch, "report.bbs", board.bbs())
    for colours in (None, "0:15,1:4,2:1,5:6,7:13"):
        extra = ["--colors", colours] if colours else []
        ans = write(scratch, "report.ans",
                    board.rendered("ans", source, "--title", REPORT_TITLE,
                                   "--date", SAUCE_DATE, *extra))
        checker("check_ans_image.py", source, ans, "--title", REPORT_TITLE,
                "--date", SAUCE_DATE, *extra)
        # The program's own: titled with the system's name, dated with the
        # run's local date (the board runs in UTC here).
        today = time.strftime("%Y%m%d", time.gmtime())
        ans = write(scratch, "program.ans",
                    board.report("--format=ans", *extra, "-"))
        checker("check_ans_image.py", source, ans, "--title",
                "The Rusty Modem BBS", "--date", today, *extra)


def sauce(title, comment_lines):
    """A SAUCE record with its comment lines, as ANSI art ends with one."""
    record = bytearray(b"SAUCE00" + title.ljust(35) + b" " * 40 +
                       b"19961231" + bytes(38))
    assert len(record) == 128
    record[104] = len(comment_lines)
    comments = b"COMNT" + b"".join(c.ljust(64) for c in comment_lines)
    return b"\x1a" + (comments if comment_lines else b"") + bytes(record)


# ANSI art as a drawing program saves it: SGR colours, backgrounds, bold,
# blink and reverse, the cursor moving on, sequences that the forms drop, a
# line wider than 80 columns, a row of exactly 80, and a SAUCE record.
ART = (b"\x1b[0;1;33;44m Rusty Art \x1b[0m\r\n"
       b"\x1b[31m\xdb\xdb\x1b[1m\xdb\xdb\x1b[22;42m\xb0\xb1\xb2\x1b[7m rev "
       b"\x1b[27;5mblink\x1b[0m\r\n"
       b"\x1b[3Cafter three\x1b[1;5Cx\x1b[2J\x1b]0;window\x07\x1b[?25l"
       b"\x1b(B y\x1b[s\x1b[u\r\n"
       b"\x035code \x1b[44mon blue \x032digit\x1b[0m\r\n"
       b"\x1b[104;30mbright paper\x1b[49m \x1b[38;5;196;32mextended\x1b[m\r\n"
       b"\x1b[36m" + b"=" * 100 + b"\x1b[0m\r\n"
       b"\x1b[35m" + b"\xdc" * 80 + b"\r\n"
       b"\tend") + sauce(b"Rusty Art", [b"drawn for the tests"])


def check_art(board, scratch):
    source = write(scratch, "ART.ANS", ART)
    viewed = board.view("ART.ANS", "ansi", scratch)
    checker("check_ansi_screen.py", source, write(scratch, "art.ansi", viewed))
    # The same art through a pipe on standard input.
    done = subprocess.run([board.app, "--view", "-", "--format=ansi"],
                          cwd=scratch, input=ART, capture_output=True)
    if done.returncode != 0 or done.stdout != viewed:
        fail("--view - of the art through a pipe: %d, %s the file's view"
             % (done.returncode,
                "the same as" if done.stdout == viewed else "not"))
    checker("check_ansi_screen.py", source,
            write(scratch, "art-piped.ansi", done.stdout))
    checker("check_html_page.py", source,
            write(scratch, "art.html", board.view("ART.ANS", "html", scratch)),
            "--title", "Rusty Art")
    checker("check_ans_image.py", source,
            write(scratch, "art.ans",
                  board.rendered("ans", source, "--title", "Rusty Art",
                                 "--date", SAUCE_DATE)),
            "--title", "Rusty Art", "--date", SAUCE_DATE)
    checker("check_html_page.py", source,
            write(scratch, "art-page.html",
                  board.rendered("html", source, "--generated", GENERATED)),
            "--title", "Rusty Art", "--generated", GENERATED,
            "--version", board.version())


# Rows of full blocks in colours and on backgrounds, half blocks and a box:
# on a page, the rows must meet.
BLOCKS = (b"\x031" + b"\xdb" * 20 + b"\x032" + b"\xdb" * 20 + b"\r\n"
          b"\x031" + b"\xdb" * 20 + b"\x032" + b"\xdb" * 20 + b"\r\n"
          b"\x1b[44;33m" + b"\xdb" * 20 + b"\xdf" * 10 + b"\x1b[0m" +
          b"\x035" + b"\xdb" * 10 + b"\r\n"
          b"\x1b[1;31m" + b"\xdb" * 40 + b"\x1b[0m\r\n"
          b"\x037\xc9" + b"\xcd" * 38 + b"\xbb\r\n"
          b"\xba" + b"\xb0\xb1\xb2\xdb" * 9 + b"  \xba\r\n"
          b"\xc8" + b"\xcd" * 38 + b"\xbc\r\n" +
          (b"\x036" + b"\xdb" * 40 + b"\r\n") * 4)


def check_blocks(board, scratch):
    source = write(scratch, "BLOCKS.ANS", BLOCKS)
    checker("check_html_page.py", source,
            write(scratch, "blocks.html",
                  board.view("BLOCKS.ANS", "html", scratch)),
            "--title", "BLOCKS.ANS")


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
    glance = document["at_a_glance"]
    for name in ("first_logon_years", "last_call", "modem_speeds"):
        counted = sum(bucket["users"] for bucket in glance[name])
        if name == "first_logon_years":
            counted += glance["first_logon_unknown"]
        if counted != document["user_count"]:
            fail("at_a_glance %s counts %d users, not %d"
                 % (name, counted, document["user_count"]))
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


def user_record(first_logon, last_call, speed):
    """A user record with the fields the board at a glance reads, and 25
    logons."""
    record = bytearray(1024)
    record[183:183 + len(first_logon)] = first_logon
    record[718:720] = speed.to_bytes(2, "little")
    record[720:722] = (25).to_bytes(2, "little")
    record[796:800] = last_call.to_bytes(4, "little")
    return bytes(record)


DAY = 86400
WEEKDAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
            "Saturday", "Sunday"]


def date_text(instant):
    """The first-logon text of the UTC date at an instant: MM/DD/YY."""
    return time.strftime("%m/%d/%y", time.gmtime(instant)).encode()


def glance_users(now):
    """(first logon, seconds since the last call or None for never, speed)
    of the board whose buckets check_charts knows, in a run at `now` (UTC):
    eight users of 5 to 8 years ago (a year between without one), a user who
    first called today, one 3 days ago and one 10 days ago, and two whose
    board's clock was wrong (1977, and next year)."""
    year = time.gmtime(now).tm_year
    return (
        [(b"01/15/%02d" % ((year - 8) % 100), 3600, 28800)] * 4 +
        [(b"06/01/%02d" % ((year - 6) % 100), 3 * DAY, 9600)] * 2 +
        [(b"12/24/%02d" % ((year - 5) % 100), 10 * DAY, 14400),
         (b"12/25/%02d" % ((year - 5) % 100), None, 2400)] +
        [(date_text(now), 60, 2400), (date_text(now - 3 * DAY), None, 2400),
         (date_text(now - 10 * DAY), 40 * DAY, 2400),
         (b"12/31/77", 400 * DAY, 2400),
         (b"01/01/%02d" % ((year + 1) % 100), None, 2400)])


def glance_charts(now, users):
    """The charts of the board at a glance as the page should draw them, for
    `users` written at `now` and a run on the same UTC day."""
    this_year = time.gmtime(now).tm_year
    years = {}
    out_of_range = 0
    for first, _, _ in users:
        year = int(first[6:8])
        year += 2000 if year < 69 else 1900
        if 1978 <= year <= this_year:
            years[year] = years.get(year, 0) + 1
        else:
            out_of_range += 1
    year_points = [[str(y), years.get(y, 0)]
                   for y in range(min(years), max(years) + 1)]
    year_points.append(["out of range", out_of_range])
    new = [0, 0, 0]
    for first, _, _ in users:
        month, day, year = (int(first[i:i + 2]) for i in (0, 3, 6))
        year += 2000 if year < 69 else 1900
        days = (now - calendar.timegm((year, month, day, 0, 0, 0))) / DAY
        for i, within in enumerate((1, 7, 30)):
            new[i] += 1 if 0 <= days < within else 0
    bands = [0] * 6
    callers = [0, 0, 0]
    hours = [0] * 24
    weekdays = [0] * 7
    for _, ago, _ in users:
        if ago is None:
            bands[5] += 1
            continue
        days = ago / DAY
        bands[next(i for i, below in enumerate((1, 7, 30, 365, 1e999))
                   if days < below)] += 1
        for i, within in enumerate((1, 7, 30)):
            callers[i] += 1 if days < within else 0
        call = time.gmtime(now - ago)
        hours[call.tm_hour] += 1
        weekdays[call.tm_wday] += 1
    speeds = [0] * 6
    for _, _, speed in users:
        speeds[next(i for i, below in enumerate(
            (2401, 9601, 14401, 28801, 33601, 1e999)) if speed < below)] += 1
    return [
        ["Users by year of first logon", year_points, "bars"],
        ["Users by last call",
         [list(p) for p in zip(["today", "2-7 days", "8-30 days",
                                "31-365 days", "longer", "never"], bands)],
         "bars"],
        ["Users by recorded modem speed (bits/s)",
         [list(p) for p in zip(["to 2400", "9600", "14400", "28800",
                                "33600", "faster"], speeds)], "bars"],
        ["New users (first logon within)",
         [list(p) for p in zip(["1 day", "7 days", "30 days"], new)], "bars"],
        ["Callers (last call within)",
         [list(p) for p in zip(["1 day", "7 days", "30 days"], callers)],
         "bars"],
        ["Users by hour of last call (local time)",
         [[str(h), n] for h, n in enumerate(hours)], "bars"],
        ["Users by weekday of last call",
         [[d[:3], n] for d, n in zip(WEEKDAYS, weekdays)], "bars"],
    ]


# Three earlier runs (nights before this run's, users, logons added up), the
# night before last without a run, then this run's users of 25 logons each.
EARLIER_RUNS = [(4, 5, 100), (3, 6, 130), (1, 7, 150)]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
          "Oct", "Nov", "Dec"]


def night_before(now, nights):
    return time.strftime("%Y-%m-%d", time.gmtime(now - nights * 86400))


def history_charts(now, today_label, users):
    """The history's charts: a timeline of the five days from the first
    earlier run to this one, marked at the first day and each Monday."""
    most = max([users] + [n for _, n, _ in EARLIER_RUNS])
    labels = [night_before(now, ago) + " 04:30" for ago, _, _ in EARLIER_RUNS]
    calls = [[labels[i + 1], logons - EARLIER_RUNS[i][2]]
             for i, (_, _, logons) in enumerate(EARLIER_RUNS[1:])]
    calls.append([today_label, 25 * users - EARLIER_RUNS[-1][2]])
    ticks = []
    for day in range(5):
        at = time.gmtime(now - (4 - day) * 86400)
        if day == 0 or at.tm_wday == 0:
            ticks.append("%d %s" % (at.tm_mday, MONTHS[at.tm_mon - 1]))
    days = [4 - ago for ago, _, _ in EARLIER_RUNS] + [4]
    return [
        ["Users: highest %d, latest %d" % (most, users),
         [[label, n] for label, (_, n, _) in zip(labels, EARLIER_RUNS)] +
         [[today_label, users]], "line", ticks, days],
        ["Calls per night: highest %d, latest %d"
         % (max(c for _, c in calls), calls[-1][1]), calls, "timeline",
         ticks, days[1:]],
    ]


def check_charts(board, scratch):
    # The counts of the last days hang on the day of the run: a check that
    # the date turned over in is made again.
    for _ in range(3):
        if check_glance(board, scratch):
            return
    fail("the date turned over during each of three checks")


def check_glance(board, scratch):
    """Checks the board at a glance on every form that shows it; False when
    the UTC date turned over between writing the list and the last run."""
    now = int(time.time())
    users = glance_users(now)
    charts = glance_charts(now, users)
    records = [bytes(1024)] * 2 + [
        user_record(date, 0 if ago is None else now - ago, speed)
        for date, ago, speed in users]
    write(os.path.join(board.folder, "DATA"), "USER.LST", b"".join(records))
    page = write(scratch, "glance.html", board.report("--format=html", "-"))
    history = b"".join(json.dumps({
        "generated_at": night_before(now, ago) + "T04:30:00+00:00",
        "user_count": n,
        "statistics": {"logons": {"total": logons}}}).encode() + b"\n"
        for ago, n, logons in EARLIER_RUNS)
    write(board.folder, "HIST.JSN", history)
    history_page = write(scratch, "history.html", board.report(
        "--format=html", "--history=HIST.JSN", "-"))
    document = json.loads(board.report("--format=json", "-"))
    text = board.report("--format=text", "--charts", "-").decode()
    # At once, so that the day counts of the two runs are the same.
    plain = board.report("--format=text", "-").decode()
    if document["generated_at"][:10] != time.strftime(
            "%Y-%m-%d", time.gmtime(now)):
        return False
    expected = write(scratch, "glance.json", json.dumps(charts).encode())
    checker("check_page_charts.py", page, expected)
    with open(os.path.join(board.folder, "HIST.JSN"), "rb") as f:
        lines = f.read().split(b"\n")
    if b"\n".join(lines[:3]) + b"\n" != history or len(lines) != 5:
        fail("the history should hold its three runs and this one's")
    with open(os.path.join(os.path.dirname(SCHEMA),
                           "history.schema.json")) as f:
        history_schema = json.load(f)
    import jsonschema
    jsonschema.validate(json.loads(lines[3]), history_schema)
    at = json.loads(lines[3])["generated_at"]
    expected = write(scratch, "history.json", json.dumps(
        charts + history_charts(now, at[:10] + " " + at[11:16],
                                len(users))).encode())
    checker("check_page_charts.py", history_page, expected)
    validate(document)
    if "since_previous_run" in document["at_a_glance"]:
        fail("without --history the JSON says nothing of the run before")
    check_glance_json(document["at_a_glance"], charts, len(users))
    check_since_previous(board, history, len(users), now)
    check_chart_lines(text, plain, charts)
    return True


def check_since_previous(board, history, user_count, now):
    """--history: the users added and the calls since the run before, and
    null on a first run."""
    write(board.folder, "EARLIER.JSN", history)
    document = json.loads(board.report("--format=json",
                                       "--history=EARLIER.JSN", "-"))
    validate(document)
    want = {"users_added": user_count - EARLIER_RUNS[-1][1],
            "calls": 25 * user_count - EARLIER_RUNS[-1][2],
            "previous_run": night_before(now, 1) + "T04:30:00+00:00"}
    if document["at_a_glance"]["since_previous_run"] != want:
        fail("since the run before: %s, not %s"
             % (document["at_a_glance"]["since_previous_run"], want))
    fewer = json.dumps({
        "generated_at": "2026-12-21T04:30:00+00:00",
        "user_count": user_count + 5,
        "statistics": {"logons": {"total": 1e9}}}).encode() + b"\n"
    write(board.folder, "FEWER.JSN", fewer)
    document = json.loads(board.report("--format=json", "--history=FEWER.JSN",
                                       "-"))
    validate(document)
    if document["at_a_glance"]["since_previous_run"] != {
            "users_added": -5, "calls": 0,
            "previous_run": "2026-12-21T04:30:00+00:00"}:
        fail("after users were removed: %s"
             % document["at_a_glance"]["since_previous_run"])
    document = json.loads(board.report("--format=json", "--history=NEW.JSN",
                                       "-"))
    validate(document)
    if document["at_a_glance"]["since_previous_run"] is not None:
        fail("a first run has no run before: %s"
             % document["at_a_glance"]["since_previous_run"])


def check_glance_json(glance, charts, user_count):
    """The JSON's buckets are the charts' points, under their own names."""
    seen = [
        [[str(y["year"]), y["users"]] for y in glance["first_logon_years"]]
        + [["out of range", glance["first_logon_out_of_range"]]],
        [[b["band"], b["users"]] for b in glance["last_call"]],
        [[b["band"], b["users"]] for b in glance["modem_speeds"]],
        [["%d day%s" % (w["within_days"], "" if w["within_days"] == 1
                        else "s"), w["users"]] for w in glance["new_users"]],
        [["%d day%s" % (w["within_days"], "" if w["within_days"] == 1
                        else "s"), w["users"]] for w in glance["callers"]],
        [[str(h["hour"]), h["users"]] for h in glance["last_call_hours"]],
        [[d["weekday"][:3], d["users"]] for d in glance["last_call_weekdays"]],
    ]
    if seen != [points for _, points, _ in charts]:
        fail("the JSON's buckets are %s,\nnot %s"
             % (seen, [points for _, points, _ in charts]))
    if [d["weekday"] for d in glance["last_call_weekdays"]] != WEEKDAYS:
        fail("the weekdays are not named Monday to Sunday")
    if glance["first_logon_unknown"] != 0:
        fail("every first logon here names a date")
    years = sum(y["users"] for y in glance["first_logon_years"])
    if years + glance["first_logon_out_of_range"] != user_count:
        fail("the years and those out of range count %d users, not %d"
             % (years + glance["first_logon_out_of_range"], user_count))


def check_chart_lines(text, plain, charts):
    """--charts (`text`): each chart's block bars and its scale; without it
    (`plain`, from a run straight after), none."""
    for title, points, _ in charts:
        most = max(count for _, count in points)
        lines = text.split("\n  " + title + "\n", 1)[1].split("\n")
        width = max(len(label) for label, _ in points)
        for (label, count), line in zip(points, lines):
            blocks = 0 if count == 0 else max(1, int(count * 40 / most + 0.5))
            want = "    %s %s %d" % (label.ljust(width), "\u2588" * blocks,
                                     count)
            if line != want:
                fail("--charts shows %r, not %r" % (line, want))
        if lines[len(points)] != "    scale: 40 blocks = %d" % most:
            fail("%r ends with %r, not its scale" % (title,
                                                      lines[len(points)]))
    if "Users by" in plain or not text.startswith(plain.rstrip("\n")):
        fail("without --charts the text form has no bars, and with it the "
             "report comes first")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--sample-tool", required=True)
    parser.add_argument("--render-tool", required=True)
    parser.add_argument("check", choices=["ans", "ansi", "art", "blocks",
                                          "charts",
                                          "fixture", "html", "json", "page",
                                          "text", "view"])
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        board = Board(args.app, args.sample_tool, args.render_tool,
                      os.path.join(scratch, "bbs"))
        globals()["check_" + args.check](board, scratch)
    print("check_forms %s: passed" % args.check)


if __name__ == "__main__":
    main()
