#!/usr/bin/env python3
"""Times a whole VAVUveve run against the cost of reading its user list.

Writes two 32,766-record user lists with make_sample_bbs: the worst one, whose
every first logon is a different day (01/01/69 on, running to 2058), and a
realistic one, first logons from 1985 to 2026 in joining order with several
users a day. For each list it runs, round by round and interleaved so that
drifts in machine speed hit all alike:
  - VAVUveve with standard output to /dev/null, TZ unset and TZ set to a zone
    with daylight saving;
  - cat of the same user list to /dev/null, the cost of reading it;
  - VAVUveve with standard output on a pseudo-terminal;
and measures the peak resident memory of VAVUveve on a 3-record and on each
32,766-record list. Prints medians and ratios to cat. Python standard library
only.
"""
import argparse
import os
import pty
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RECORDS = 32766
DST_ZONE = "Europe/Berlin"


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
    for round_number in range(rounds + 3):
        for name, (argv, cwd, env, out) in commands.items():
            wall, status = run_once(argv, cwd, env, out)
            if status != 0:
                sys.exit(f"{name}: exit status {status}")
            if round_number >= 3:  # the first rounds only warm up
                times[name].append(wall)
    return times


def percentile(samples, percent):
    """The nearest-rank percentile: the smallest sample that at least
    `percent` per cent of the samples do not exceed."""
    ordered = sorted(samples)
    rank = max(1, -(-len(ordered) * percent // 100))
    return ordered[rank - 1]


def print_times(title, times, rounds):
    cat = statistics.median(times["cat USER.LST"])
    print(f"{title}, {rounds} interleaved rounds, {os.cpu_count()} cores")
    print(f"{'command':<28}{'median ms':>10}{'p99 ms':>9}{'min ms':>9}"
          f"{'max ms':>9}{'x cat':>8}")
    for name, samples in times.items():
        median = statistics.median(samples)
        p99 = percentile(samples, 99)
        print(f"{name:<28}{median * 1e3:>10.2f}{p99 * 1e3:>9.2f}"
              f"{min(samples) * 1e3:>9.2f}"
              f"{max(samples) * 1e3:>9.2f}{median / cat:>8.2f}")


def make_list(sample_tool, work, name, option, records):
    folder = os.path.join(work, name)
    subprocess.run([sample_tool, option, str(records), folder], check=True)
    return folder


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True, help="the VAVUveve binary")
    parser.add_argument("--sample-tool", required=True, help="make_sample_bbs")
    parser.add_argument("--rounds", type=int, default=40)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="vavuveve-bench-")
    try:
        lists = {
            "worst list": make_list(args.sample_tool, work, "worst",
                                    "--records", RECORDS),
            "realistic list": make_list(args.sample_tool, work, "realistic",
                                        "--realistic", RECORDS),
        }
        small = make_list(args.sample_tool, work, "small", "--records", 3)

        env_unset = {k: v for k, v in os.environ.items() if k != "TZ"}
        env_dst = dict(env_unset, TZ=DST_ZONE)
        null = os.open(os.devnull, os.O_WRONLY)
        terminal = Terminal()
        app = [os.path.abspath(args.app), "STATS.ANS"]

        for title, folder in lists.items():
            user_list = os.path.join(folder, "DATA", "USER.LST")
            commands = {
                "VAVUveve, TZ unset": (app, folder, env_unset, null),
                f"VAVUveve, TZ={DST_ZONE}": (app, folder, env_dst, null),
                "cat USER.LST": (["cat", user_list], folder, env_unset, null),
                "VAVUveve, terminal": (app, folder, env_unset, terminal.slave),
            }
            times = time_commands(commands, args.rounds)
            print_times(f"{title}: {RECORDS} records "
                        f"({os.path.getsize(user_list)} bytes)",
                        times, args.rounds)
            print()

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
