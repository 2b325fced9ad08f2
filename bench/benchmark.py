#!/usr/bin/env python3
"""Times a whole VAVUveve run against the cost of reading its user list.

Writes a 32,766-record user list with make_sample_bbs, then runs, round by
round and interleaved so that drifts in machine speed hit all alike:
  - VAVUveve with standard output to /dev/null, TZ unset and TZ set to a zone
    with daylight saving;
  - cat of the same user list to /dev/null, the cost of reading it;
  - VAVUveve with standard output on a pseudo-terminal;
and measures the peak resident memory of VAVUveve on a 3-record and on the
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True, help="the VAVUveve binary")
    parser.add_argument("--sample-tool", required=True, help="make_sample_bbs")
    parser.add_argument("--rounds", type=int, default=40)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="vavuveve-bench-")
    try:
        big = os.path.join(work, "big")
        small = os.path.join(work, "small")
        subprocess.run([args.sample_tool, "--records", str(RECORDS), big], check=True)
        subprocess.run([args.sample_tool, "--records", "3", small], check=True)
        user_list = os.path.join(big, "DATA", "USER.LST")

        env_unset = {k: v for k, v in os.environ.items() if k != "TZ"}
        env_dst = dict(env_unset, TZ=DST_ZONE)
        null = os.open(os.devnull, os.O_WRONLY)
        terminal = Terminal()
        app = [os.path.abspath(args.app), "STATS.ANS"]

        commands = {
            "VAVUveve, TZ unset": (app, big, env_unset, null),
            f"VAVUveve, TZ={DST_ZONE}": (app, big, env_dst, null),
            "cat USER.LST": (["cat", user_list], big, env_unset, null),
            "VAVUveve, terminal": (app, big, env_unset, terminal.slave),
        }
        times = {name: [] for name in commands}
        for round_number in range(args.rounds + 3):
            for name, (argv, cwd, env, out) in commands.items():
                wall, status = run_once(argv, cwd, env, out)
                if status != 0:
                    sys.exit(f"{name}: exit status {status}")
                if round_number >= 3:  # the first rounds only warm up
                    times[name].append(wall)

        rss_small = peak_rss(app, small)
        rss_big = peak_rss(app, big)

        cat = statistics.median(times["cat USER.LST"])
        print(f"{RECORDS} records ({os.path.getsize(user_list)} bytes), "
              f"{args.rounds} interleaved rounds, {os.cpu_count()} cores")
        print(f"{'command':<28}{'median ms':>10}{'min ms':>9}{'max ms':>9}{'x cat':>8}")
        for name, samples in times.items():
            median = statistics.median(samples)
            print(f"{name:<28}{median * 1e3:>10.2f}{min(samples) * 1e3:>9.2f}"
                  f"{max(samples) * 1e3:>9.2f}{median / cat:>8.2f}")
        print(f"peak RSS: {rss_small} KiB on 3 records, {rss_big} KiB on "
              f"{RECORDS} records, difference {rss_big - rss_small} KiB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
