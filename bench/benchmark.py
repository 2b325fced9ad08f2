#!/usr/bin/env python3
"""Times a whole VAVUveve run against the cost of reading its user list, and
each fast path against its plain path.

Writes two 32,766-record user lists with make_sample_bbs: the worst one, whose
every first logon is a different day (01/01/69 on, running to 2058), and a
realistic one, first logons from 1985 to 2026 in joining order with several
users a day. For each list it runs, round by round and interleaved so that
drifts in machine speed hit all alike:
  - VAVUveve with standard output to /dev/null, TZ unset and TZ set to each
    of ZONES (daylight saving north and south, a half-hour change, none),
    once writing its report to a file and once (-q -) the report itself to
    standard output;
  - cat of the same user list to /dev/null, the cost of reading it;
  - VAVUveve with standard output on a pseudo-terminal;
and measures the peak resident memory of VAVUveve on a 3-record and on each
32,766-record list. Prints medians and ratios to cat.

Then it times --view in every form against cat of the same file, on a file
of reports as the program writes them and on ANSI art made here, and, with
--before PROGRAM, an earlier build's --view beside it.

With --history-only, it times instead a run with --history of HISTORY_LINES
lines (made here from a line the program writes), on a 3-record list and on
the realistic list, against the same run without history, interleaved round
by round, the history cut back to its lines before each run; --before PROGRAM
is timed beside it.

Then, for each program built with one fast path plain (--plain
CASE=PROGRAM), it runs that program and VAVUveve in pairs, one straight after
the other in an order drawn for each pair, on the input, with the TZ and the
arguments the case names in FAST_PATH_CASES. It prints the medians, the gain, and the
median of plain minus fast within a pair with its 95% interval: a gain is
told from noise when the interval lies above zero. Python standard library
only.
"""
import argparse
import datetime
import math
import os
import pty
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RECORDS = 32766
DST_ZONE = "Europe/Berlin"
ZONES = [DST_ZONE, "America/New_York", "Australia/Lord_Howe", "UTC"]
WARM_UP_ROUNDS = 3

# The fast paths that have a plain path beside them (VAVUVEVE_FAST_PATHS in
# CMakeLists.txt), each with the input, the TZ (None: unset) and the
# arguments where what it spares is at stake.
REPORT_ARGS = ["STATS.ANS"]
FAST_PATH_CASES = {
    "ascii_words": ("report view", None,
                    ["--view", "REPORT.BBS", "--format=text"]),
    "coded_text_loop": ("report view", None,
                        ["--view", "REPORT.BBS", "--format=text"]),
    "cp437_table": ("art view", None, ["--view", "ART.ANS", "--format=text"]),
    "date_text_digits": ("worst list", None, REPORT_ARGS),
    "first_logon_compare": ("realistic list", None, REPORT_ARGS),
    "first_logon_reuse": ("realistic list", None, REPORT_ARGS),
    "gathered_text": ("report view", None,
                      ["--view", "REPORT.BBS", "--format=text"]),
    "html_table": ("report view", None,
                   ["--view", "REPORT.BBS", "--format=html"]),
    "progress_count_up": ("realistic list", None, REPORT_ARGS),
    "read_buffer": ("realistic list", None, REPORT_ARGS),
    "sgr_table": ("report view", None,
                  ["--view", "REPORT.BBS", "--format=ansi"]),
    "statistics_min_max": ("realistic list", None, REPORT_ARGS),
    "statistics_side_by_side": ("realistic list", None, REPORT_ARGS),
    "zone_file": ("worst list", DST_ZONE, REPORT_ARGS),
    "zone_index": ("worst list", DST_ZONE, REPORT_ARGS),
}

# --view's inputs: this many bytes of reports as the program writes them
# (the bbs form, repeated), and of ANSI art made here.
VIEW_BYTES = 8 * 1000 * 1000
VIEW_FORMS = ["bbs", "ansi", "html", "text", "ans"]
VIEW_INPUTS = {"report view": ("report", "REPORT.BBS"),
               "art view": ("art", "ART.ANS")}


def run_once(argv, cwd, env, stdout_fd):
    """Runs argv; returns (wall seconds, exit status). subprocess starts the
    child with vfork(), so the cost of starting it stays small and alike for
    every command."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, cwd=cwd, env=env, stdout=stdout_fd,
                             stdin=subprocess.DEVNULL, close_fds=False)
    status = child.wait()
    return time.perf_counter() - start, status


def peak_rss(argv, cwd):
    """Peak resident memory of argv in KiB, by GNU time (a child of ours
    would count this Python process's own memory from before its exec)."""
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + argv,
                       cwd=cwd, stdout=subprocess.DEVNULL, check=True)
        return int(report.read().split()[-1])


class Terminal:
    """A pseudo-terminal whose output is read and thrown away."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        self.thread = threading.Thread(target=self._drain, daemon=True)
        self.thread.start()

    def _drain(self):
        try:
            while os.read(self.master, 1 << 16):
                pass
        except OSError:
            pass


def time_commands(commands, rounds):
    """Runs every command once a round, in turn; returns each one's times,
    the warm-up rounds left out."""
    times = {name: [] for name in commands}
    for round_number in range(rounds + WARM_UP_ROUNDS):
        for name, (argv, cwd, env, out) in commands.items():
            wall, status = run_once(argv, cwd, env, out)
            if status != 0:
                sys.exit(f"{name}: exit status {status}")
            if round_number >= WARM_UP_ROUNDS:  # those only warm up
                times[name].append(wall)
    return times


def time_pairs(fast, plain, pairs):
    """Runs the two commands `pairs` times, one straight after the other, in
    an order drawn for each pair (seeded, so that runs are alike): next to
    each other, both meet nearly the same load on a busy machine. Returns
    the times of each, pair by pair, the warm-up pairs left out."""
    times = {"fast": [], "plain": []}
    draw = random.Random(1969)
    order = ["fast", "plain"]
    commands = {"fast": fast, "plain": plain}
    for pair in range(pairs + WARM_UP_ROUNDS):
        draw.shuffle(order)
        for name in order:
            argv, cwd, env, out = commands[name]
            wall, status = run_once(argv, cwd, env, out)
            if status != 0:
                sys.exit(f"{argv[0]}: exit status {status}")
            if pair >= WARM_UP_ROUNDS:
                times[name].append(wall)
    return times["fast"], times["plain"]


def percentile(samples, percent):
    """The nearest-rank percentile: the smallest sample that at least
    `percent` per cent of the samples do not exceed."""
    ordered = sorted(samples)
    rank = max(1, -(-len(ordered) * percent // 100))
    return ordered[rank - 1]


def median_interval(samples):
    """The median and a distribution-free 95% confidence interval for it:
    the order statistics k and n-k+1 of the sorted samples, with k the
    largest rank such that a Binomial(n, 1/2) falls below it with at most
    2.5% chance (the sign test's interval)."""
    ordered = sorted(samples)
    n = len(ordered)
    below = 0.0  # P(X < k), X ~ Binomial(n, 1/2)
    k = 0
    while k < n // 2:
        chance = below + math.comb(n, k) / 2**n
        if chance > 0.025:
            break
        below = chance
        k += 1
    if k == 0:  # too few samples for an interval: all of them
        return statistics.median(ordered), ordered[0], ordered[-1]
    return statistics.median(ordered), ordered[k - 1], ordered[n - k]


def print_gain(case, fast, plain):
    """One fast path against its plain path, from the times of pairs: the
    medians, the gain, the spread of plain minus fast within a pair, the
    99th percentiles, and whether the gain is told from noise."""
    fast_ms = statistics.median(fast) * 1e3
    plain_ms = statistics.median(plain) * 1e3
    gain = (1 - fast_ms / plain_ms) * 100
    median, low, high = median_interval(
        [(p - f) * 1e3 for f, p in zip(fast, plain)])
    if low > 0:
        verdict = "told from noise"
    elif high < 0:
        verdict = "the plain path is faster"
    else:
        verdict = "NOT told from noise"
    print(f"{case}: fast {fast_ms:.2f} ms, plain {plain_ms:.2f} ms, "
          f"gain {gain:.1f}%")
    print(f"    plain - fast in a pair: median {median:+.3f} ms, 95% "
          f"interval {low:+.3f} to {high:+.3f} ms; p99 fast "
          f"{percentile(fast, 99) * 1e3:.2f} ms, plain "
          f"{percentile(plain, 99) * 1e3:.2f} ms: {verdict}")


def print_times(title, times, rounds):
    cat = statistics.median(times["cat USER.LST"])
    print(f"{title}, {rounds} interleaved rounds, {os.cpu_count()} cores")
    print(f"{'command':<34}{'median ms':>10}{'p99 ms':>9}{'min ms':>9}"
          f"{'max ms':>9}{'x cat':>8}")
    for name, samples in times.items():
        median = statistics.median(samples)
        p99 = percentile(samples, 99)
        print(f"{name:<34}{median * 1e3:>10.2f}{p99 * 1e3:>9.2f}"
              f"{min(samples) * 1e3:>9.2f}"
              f"{max(samples) * 1e3:>9.2f}{median / cat:>8.2f}")


def make_report_view(app, list_folder, folder):
    """REPORT.BBS in `folder`: the report of the list in `list_folder`, in
    the board's colour codes, repeated to VIEW_BYTES."""
    os.makedirs(folder, exist_ok=True)
    report = os.path.join(folder, "ONE.BBS")
    subprocess.run([app, "-q", report], cwd=list_folder, check=True)
    with open(report, "rb") as one:
        text = one.read()
    with open(os.path.join(folder, "REPORT.BBS"), "wb") as out:
        out.write(text * (VIEW_BYTES // len(text) + 1))


def ansi_art(size):
    """ANSI art of `size` bytes or a row more: rows of 80 columns of CP437
    blocks and shades, SGR changes of bold, blink and colours every few
    cells, and the cursor moved on (ESC [ n C); drawn from a seeded
    generator, so that every run has the same art."""
    draw = random.Random(437)
    cells = b"\xdb\xdc\xdf\xdd\xde\xb0\xb1\xb2 "
    art = bytearray()
    while len(art) < size:
        column = 0
        while column < 80:
            pick = draw.random()
            if pick < 0.3:
                parameters = [str(draw.choice([0, 1, 5, 22])),
                              str(30 + draw.randrange(8)),
                              str(40 + draw.randrange(8))]
                art += (b"\x1b[" + ";".join(
                    parameters[:draw.randrange(1, 4)]).encode() + b"m")
            elif pick < 0.4:
                moved = draw.randrange(1, 6)
                art += b"\x1b[%dC" % moved
                column += moved
            else:
                drawn = min(draw.randrange(1, 8), 80 - column)
                art += bytes(draw.choice(cells) for _ in range(drawn))
                column += drawn
        art += b"\r\n"
    return bytes(art)


def make_art_view(folder):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "ART.ANS"), "wb") as out:
        out.write(ansi_art(VIEW_BYTES))


def time_views(inputs, app, before, rounds, null, env):
    """Each form's --view of each input against cat of the same file, and
    against the program `before` when given, interleaved round by round;
    prints the medians, their ratios to cat and the gain on `before`."""
    for title, (folder, name) in inputs.items():
        size = os.path.getsize(os.path.join(folder, name))
        commands = {"cat": (["cat", name], folder, env, null)}
        for form in VIEW_FORMS:
            argv = ["--view", name, f"--format={form}"]
            commands[form] = ([app] + argv, folder, env, null)
            if before:
                commands[f"{form} before"] = ([before] + argv, folder, env,
                                              null)
        times = time_commands(commands, rounds)
        cat = statistics.median(times["cat"])
        print(f"--view of {title} ({size} bytes), {rounds} interleaved "
              f"rounds")
        header = f"{'form':<6}{'ms':>9}{'MB/s':>9}{'x cat':>8}"
        if before:
            header += f"{'before ms':>11}{'x cat':>8}{'faster':>8}"
        print(header)
        print(f"{'cat':<6}{cat * 1e3:>9.2f}{size / cat / 1e6:>9.1f}"
              f"{1:>8.2f}")
        for form in VIEW_FORMS:
            median = statistics.median(times[form])
            line = (f"{form:<6}{median * 1e3:>9.2f}"
                    f"{size / median / 1e6:>9.1f}{median / cat:>8.2f}")
            if before:
                old = statistics.median(times[f"{form} before"])
                line += (f"{old * 1e3:>11.2f}{old / cat:>8.2f}"
                         f"{old / median:>7.2f}x")
            print(line)
        print()


# A run that writes every form of the report: the argument's and five -o.
SIX_FORMS_ARGS = REPORT_ARGS + [
    "-o", "text:STATS.TXT", "-o", "ansi:STATS.AN2", "-o", "html:STATS.HTM",
    "-o", "json:STATS.JSN", "-o", "ans:STATS.ART"]


def time_outputs(app, before, folder, rounds, null, env):
    """Times the run that writes six forms against the run that writes one,
    each report a file (its new file synced, then put in place), on the
    list in `folder`, and the same for `before` when given."""
    user_list = os.path.join(folder, "DATA", "USER.LST")
    commands = {"cat USER.LST": (["cat", user_list], folder, env, null)}
    for label, program in (("", app), ("before, ", before)):
        if program is None:
            continue
        commands[f"{label}one form"] = (
            [program] + REPORT_ARGS, folder, env, null)
        commands[f"{label}six forms"] = (
            [program] + SIX_FORMS_ARGS, folder, env, null)
    times = time_commands(commands, rounds)
    print_times("reports written to files: six forms against one", times,
                rounds)
    for label in ("", "before, "):
        if f"{label}one form" in times:
            ratio = (statistics.median(times[f"{label}six forms"]) /
                     statistics.median(times[f"{label}one form"]))
            print(f"{label or 'now, '}six forms / one form: {ratio:.2f} x")
    print()


# The histories --history-only times a run with, in lines.
HISTORY_LINES = [100, 10000, 100000]


def nightly_lines(line, lines):
    """`line`, a run's, `lines` times, a night apart, the last on the
    night before its own: the history of a board that runs every night."""
    match = re.search(rb'"generated_at":"(\d{4}-\d{2}-\d{2})', line)
    day = datetime.date.fromisoformat(match.group(1).decode())
    return b"".join(
        line[:match.start(1)] +
        (day - datetime.timedelta(days=lines - n)).isoformat().encode() +
        line[match.end(1):] for n in range(lines))


def make_histories(app, folder):
    """Writes HIST<lines>.JSN in folder for each of HISTORY_LINES: one line
    the program writes there, a night apart (see nightly_lines). Returns
    {lines: (name, size)}."""
    probe = os.path.join(folder, "PROBE.JSN")
    subprocess.run([app, "-q", "PROBE.ANS", "--history=PROBE.JSN"],
                   cwd=folder, check=True)
    with open(probe, "rb") as source:
        line = source.read()
    os.remove(probe)
    os.remove(os.path.join(folder, "PROBE.ANS"))
    histories = {}
    for lines in HISTORY_LINES:
        name = f"HIST{lines}.JSN"
        with open(os.path.join(folder, name), "wb") as history:
            history.write(nightly_lines(line, lines))
        histories[lines] = (name, len(line) * lines)
    return histories


def run_with_cpu(argv, cwd, env, stdout_fd):
    """Runs argv; returns (wall seconds, user and system CPU seconds, exit
    status), the CPU time from wait4(), less swayed by the machine's load."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, cwd=cwd, env=env, stdout=stdout_fd,
                             stdin=subprocess.DEVNULL, close_fds=False)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    return (time.perf_counter() - start, usage.ru_utime + usage.ru_stime,
            child.returncode)


def time_histories(title, programs, folder, rounds, null, env):
    """Times each program of programs ({label: path}) without history and
    with each history of make_histories, all interleaved round by round, each
    history cut back to its own lines before each run (a run adds one);
    prints the medians and their ratios to the same program's run without
    history and with the shortest history."""
    histories = make_histories(next(iter(programs.values())), folder)
    commands = {}
    for label, program in programs.items():
        commands[f"{label}, no history"] = ([program] + REPORT_ARGS, None)
        for lines, (name, size) in histories.items():
            commands[f"{label}, {lines} lines"] = (
                [program] + REPORT_ARGS + [f"--history={name}"],
                (os.path.join(folder, name), size))
    times = {name: [] for name in commands}
    cpu = {name: [] for name in commands}
    for round_number in range(rounds + WARM_UP_ROUNDS):
        for name, (argv, history) in commands.items():
            if history:
                os.truncate(*history)
            wall, cpu_time, status = run_with_cpu(argv, folder, env, null)
            if status != 0:
                sys.exit(f"{name}: exit status {status}")
            if round_number >= WARM_UP_ROUNDS:
                times[name].append(wall)
                cpu[name].append(cpu_time)
    line_bytes = histories[HISTORY_LINES[0]][1] // HISTORY_LINES[0]
    print(f"{title}: --history, {rounds} interleaved rounds, "
          f"{os.cpu_count()} cores, history lines of {line_bytes} bytes")
    print(f"{'command':<30}{'median ms':>10}{'x none':>8}{'x 100':>8}"
          f"{'CPU ms':>9}{'x none':>8}{'x 100':>8}")
    for label in programs:
        for name in commands:
            if not name.startswith(f"{label}, "):
                continue
            figures = ""
            for samples in (times, cpu):
                median = statistics.median(samples[name])
                none = statistics.median(samples[f"{label}, no history"])
                shortest = statistics.median(
                    samples[f"{label}, {HISTORY_LINES[0]} lines"])
                figures += (f"{median * 1e3:>{10 if samples is times else 9}.2f}"
                            f"{median / none:>8.2f}{median / shortest:>8.2f}")
            print(f"{name:<30}{figures}")
    for name, _ in histories.values():
        os.remove(os.path.join(folder, name))


def make_list(sample_tool, work, name, option, records):
    folder = os.path.join(work, name)
    subprocess.run([sample_tool, option, str(records), folder], check=True)
    return folder


def zone_label(zone):
    return f"TZ={zone}" if zone else "TZ unset"


def plain_programs(pairs):
    """--plain CASE=PROGRAM arguments as {case: absolute program path}."""
    programs = {}
    for pair in pairs:
        case, _, program = pair.partition("=")
        if case not in FAST_PATH_CASES or not program:
            sys.exit(f"--plain {pair}: not CASE=PROGRAM with a case of "
                     f"{', '.join(FAST_PATH_CASES)}")
        programs[case] = os.path.abspath(program)
    return programs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", help="the VAVUveve binary")
    parser.add_argument("--sample-tool", help="make_sample_bbs")
    parser.add_argument("--rounds", type=int, default=40)
    parser.add_argument("--pairs", type=int, default=1000,
                        help="pairs of runs for each fast path")
    parser.add_argument("--plain", action="append", default=[],
                        metavar="CASE=PROGRAM",
                        help="VAVUveve built with that case's fast path plain")
    parser.add_argument("--list-cases", action="store_true",
                        help="print the fast paths' case names and stop")
    parser.add_argument("--before", metavar="PROGRAM",
                        help="an earlier VAVUveve whose --view is timed "
                        "beside this one's")
    parser.add_argument("--view-only", action="store_true",
                        help="time --view alone, and only the fast paths "
                        "of a view")
    parser.add_argument("--history-only", action="store_true",
                        help="time runs with --history alone")
    args = parser.parse_args()
    if args.list_cases:
        if not args.history_only:
            print("\n".join(case for case, (title, _, _) in
                            FAST_PATH_CASES.items()
                            if not args.view_only or title in VIEW_INPUTS))
        return
    if not args.app or not args.sample_tool:
        parser.error("--app and --sample-tool are needed")
    plain = plain_programs(args.plain)

    work = tempfile.mkdtemp(prefix="vavuveve-bench-")
    try:
        lists = {
            "worst list": make_list(args.sample_tool, work, "worst",
                                    "--records", RECORDS),
            "realistic list": make_list(args.sample_tool, work, "realistic",
                                        "--realistic", RECORDS),
        }
        small = make_list(args.sample_tool, work, "small", "--records", 3)
        program = os.path.abspath(args.app)
        views = {title: (os.path.join(work, folder), name)
                 for title, (folder, name) in VIEW_INPUTS.items()}
        make_report_view(program, lists["realistic list"],
                         views["report view"][0])
        make_art_view(views["art view"][0])
        folders = dict(lists, **{title: folder
                                 for title, (folder, _) in views.items()})

        env_unset = {k: v for k, v in os.environ.items() if k != "TZ"}
        null = os.open(os.devnull, os.O_WRONLY)
        terminal = Terminal()
        app = [program] + REPORT_ARGS
        to_standard_output = [program, "-q", "-"]

        if args.history_only:
            programs = {"VAVUveve": program}
            if args.before:
                programs["before"] = os.path.abspath(args.before)
            for title, folder in (("3 records", small),
                                  (f"realistic list, {RECORDS} records",
                                   lists["realistic list"])):
                time_histories(title, programs, folder, args.rounds, null,
                               env_unset)
                print()
            return

        for title, folder in lists.items():
            if args.view_only:
                break
            user_list = os.path.join(folder, "DATA", "USER.LST")
            commands = {"VAVUveve, TZ unset": (app, folder, env_unset, null)}
            for zone in ZONES:
                commands[f"VAVUveve, TZ={zone}"] = (
                    app, folder, dict(env_unset, TZ=zone), null)
            # The report itself on standard output, nothing on the console.
            commands["VAVUveve -q -, TZ unset"] = (
                to_standard_output, folder, env_unset, null)
            for zone in ZONES:
                commands[f"VAVUveve -q -, TZ={zone}"] = (
                    to_standard_output, folder, dict(env_unset, TZ=zone), null)
            commands["cat USER.LST"] = (["cat", user_list], folder,
                                        env_unset, null)
            commands["VAVUveve, terminal"] = (app, folder, env_unset,
                                              terminal.slave)
            times = time_commands(commands, args.rounds)
            print_times(f"{title}: {RECORDS} records "
                        f"({os.path.getsize(user_list)} bytes)",
                        times, args.rounds)
            print()

        before = os.path.abspath(args.before) if args.before else None
        if not args.view_only:
            time_outputs(program, before, lists["realistic list"],
                         args.rounds, null, env_unset)
        time_views(views, program, before, args.rounds, null, env_unset)

        cases = {case: plain_program for case, plain_program in plain.items()
                 if not args.view_only or FAST_PATH_CASES[case][0] in views}
        if cases:
            print(f"fast paths against their plain paths, {args.pairs} pairs "
                  "of runs each:")
        for case, plain_program in cases.items():
            title, zone, argv = FAST_PATH_CASES[case]
            folder = folders[title]
            env = dict(env_unset, TZ=zone) if zone else env_unset
            fast, plain_times = time_pairs(
                ([program] + argv, folder, env, null),
                ([plain_program] + argv, folder, env, null), args.pairs)
            print_gain(f"{case} ({title}, {zone_label(zone)})", fast,
                       plain_times)
        if cases:
            print()
        if args.view_only:
            return

        rss_small = peak_rss(app, small)
        for title, folder in lists.items():
            rss_big = peak_rss(app, folder)
            print(f"peak RSS, {title}: {rss_small} KiB on 3 records, "
                  f"{rss_big} KiB on {RECORDS} records, "
                  f"difference {rss_big - rss_small} KiB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
