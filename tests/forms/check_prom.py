#!/usr/bin/python3
"""Runs the real program in the prom form and reads it with Prometheus's tools.

    check_prom.py --app APP --sample-tool TOOL CHECK

CHECK is one of:
  promtool       `promtool check metrics` on the prom form of odd boards: no
                 user list record, records none of which counts (every
                 figure null), 32,766 users, a name of every byte 1 to 255
  node_exporter  a real node exporter, its textfile collector on the
                 report's folder, serves every vavuveve_ figure of the
                 sample board and of the every-byte name as the JSON report
                 of the same run has it, in the prom form's units (the prom
                 form as the report, and as an -o output)
Exit status 0 when the check passes, 1 when it fails, 77 when a tool is
missing outside CI.
"""
import argparse
import datetime
import json
import math
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

PROMTOOL = "promtool"
NODE_EXPORTER = "/usr/bin/prometheus-node-exporter"
# How long the node exporter may take to answer at all, on a loaded machine.
ANSWER_DEADLINE_SECONDS = 60


def fail(message):
    print("check_prom: " + message)
    sys.exit(1)


def need(tool, package):
    if shutil.which(tool) is None:
        if os.environ.get("CI") == "true":
            fail("%s is missing (Debian: %s)" % (tool, package))
        print("check_prom: skipped, no %s (Debian: %s)" % (tool, package))
        sys.exit(77)


def config_record(data_directory, name):
    record = bytearray(5660)
    record[204:204 + len(data_directory)] = data_directory
    record[772:772 + len(name)] = name
    return bytes(record)


EVERY_BYTE = bytes(range(1, 256))


class Boards:
    def __init__(self, app, tool, scratch):
        self.app, self.tool, self.scratch = app, tool, scratch
        self.count = 0

    def sample(self, *options):
        """A folder with make_sample_bbs's board in it."""
        self.count += 1
        folder = os.path.join(self.scratch, "board%d" % self.count)
        subprocess.run([self.tool] + list(options) + [folder], check=True,
                       capture_output=True)
        return folder

    def named(self, name, user_list=None):
        """The sample board renamed, its user list replaced if given."""
        folder = self.sample()
        with open(os.path.join(folder, "Config.dat"), "wb") as f:
            f.write(config_record(b"DATA\\", name))
        if user_list is not None:
            with open(os.path.join(folder, "DATA", "USER.LST"), "wb") as f:
                f.write(user_list)
        return folder

    def run(self, folder, *args):
        done = subprocess.run([self.app, "-q"] + list(args), cwd=folder,
                              capture_output=True)
        if done.returncode != 0:
            fail("%s in %s: status %d, %r" % (args, folder, done.returncode,
                                              done.stderr))
        return done.stdout


def check_promtool(boards, scratch):
    need(PROMTOOL, "prometheus")
    cases = [
        ("no user list record", boards.named(b"Empty", b"")),
        ("no record counted", boards.sample("--records", "2")),
        ("32,766 users", boards.sample("--realistic", "32766")),
        ("every byte in the name", boards.named(EVERY_BYTE)),
    ]
    for what, folder in cases:
        text = boards.run(folder, "--format=prom", "-")
        if not text.startswith(b"# HELP vavuveve_"):
            fail("%s: no prom text: %r" % (what, text[:200]))
        done = subprocess.run([PROMTOOL, "check", "metrics"], input=text,
                              capture_output=True)
        if done.returncode != 0:
            fail("%s: promtool says %r %r" % (what, done.stdout, done.stderr))
        print("check_prom: promtool passes %s (%d lines)"
              % (what, text.count(b"\n")))


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def scrape(exporter, url):
    """/metrics once the exporter answers; fails if it ends first."""
    deadline = time.monotonic() + ANSWER_DEADLINE_SECONDS
    while True:
        try:
            with urllib.request.urlopen(url, timeout=10) as response:
                return response.read().decode("utf-8")
        except (urllib.error.URLError, ConnectionError):
            if exporter.poll() is not None:
                fail("the node exporter ended: %r"
                     % exporter.stderr.read()[-2000:])
            if time.monotonic() > deadline:
                fail("the node exporter did not answer on " + url)
            # Polling: the next try is what is waited for.
            time.sleep(0.05)


SAMPLE = re.compile(r'^(vavuveve_\w+)(?:\{(\w+)="((?:[^"\\]|\\.)*)"\})? (\S+)$')


def unescaped(value):
    return re.sub(r"\\(.)", lambda m: "\n" if m.group(1) == "n"
                  else m.group(1), value)


def served_samples(text):
    samples = {}
    for line in text.split("\n"):
        if not line.startswith("vavuveve_"):
            continue
        match = SAMPLE.match(line)
        if match is None:
            fail("a sample the check cannot read: %r" % line)
        name, label, value, number = match.groups()
        key = (name, label, unescaped(value)) if label else (name,)
        samples[key] = float(number)
    return samples


# The JSON report's quantities by their JSON names: the prom family and what
# one of the JSON's units is in the family's.
QUANTITIES = {
    "age": ("age_years", 1),
    "logons": ("logons", 1),
    "days_since_first_logon": ("since_first_logon_seconds", 86400),
    "days_since_last_logon": ("since_last_logon_seconds", 86400),
    "time_online_hours": ("time_online_seconds", 3600),
    "modem_speed": ("modem_speed_bytes_per_second", 1 / 8),
    "email_sent": ("email_sent", 1),
    "feedback_sent": ("feedback_sent", 1),
    "msgs_posted": ("msgs_posted", 1),
    "msgs_read": ("msgs_read", 1),
    "chains_run": ("chains_run", 1),
    "gfiles_read": ("gfiles_read", 1),
    "uploads": ("uploads", 1),
    "upload_megabytes": ("uploaded_bytes", 1024 * 1024),
    "downloads": ("downloads", 1),
    "download_megabytes": ("downloaded_bytes", 1024 * 1024),
    "ratio": ("upload_download_ratio", 1),
}


def expected_samples(document):
    """Every sample the prom form must hold, from the JSON report."""
    generated = datetime.datetime.fromisoformat(
        document["generated_at"].replace("Z", "+00:00"))
    expected = {
        ("vavuveve_build_info", "version", document["version"]): 1,
        ("vavuveve_board_info", "name", document["system_name"]): 1,
        ("vavuveve_last_run_timestamp_seconds",): generated.timestamp(),
        ("vavuveve_users",): document["user_count"],
    }
    if set(QUANTITIES) != set(document["statistics"]):
        fail("quantities %s" % sorted(document["statistics"]))
    for json_name, figures in document["statistics"].items():
        family, scale = QUANTITIES[json_name]
        for stat, value in figures.items():
            if value is not None:
                expected[("vavuveve_" + family, "stat", stat)] = value * scale
    glance = document["at_a_glance"]
    for year in glance["first_logon_years"]:
        expected[("vavuveve_users_by_first_logon_year", "year",
                  str(year["year"]))] = year["users"]
    expected[("vavuveve_users_first_logon_unknown",)] = glance[
        "first_logon_unknown"]
    for key, family in (("last_call", "users_by_last_call"),
                        ("modem_speeds", "users_by_modem_speed")):
        for band in glance[key]:
            expected[("vavuveve_" + family, "band",
                      band["band"])] = band["users"]
    expected[("vavuveve_users_first_logon_out_of_range",)] = glance[
        "first_logon_out_of_range"]
    for key in ("new_users", "callers"):
        for window in glance[key]:
            expected[("vavuveve_" + key, "within_days",
                      str(window["within_days"]))] = window["users"]
    for hour in glance["last_call_hours"]:
        expected[("vavuveve_users_by_last_call_hour", "hour",
                  str(hour["hour"]))] = hour["users"]
    for day in glance["last_call_weekdays"]:
        expected[("vavuveve_users_by_last_call_weekday", "weekday",
                  day["weekday"])] = day["users"]
    since = glance.get("since_previous_run")
    if since is not None:
        expected[("vavuveve_users_added_since_previous_run",)] = since[
            "users_added"]
        expected[("vavuveve_calls_since_previous_run",)] = since["calls"]
    return expected


def same_figure(served, expected):
    return math.isclose(served, expected, rel_tol=1e-12, abs_tol=1e-9)


def check_served(boards, folder, scratch, what, prom_first, *more):
    metrics = os.path.join(scratch, "metrics-%d" % boards.count)
    os.makedirs(metrics)
    prom = os.path.join(metrics, "board.prom")
    json_path = os.path.join(scratch, "board.json")
    # One run writes both, so that they hold the same figures: the prom form
    # as the report or as an -o output.
    if prom_first:
        boards.run(folder, "--format=prom", prom, "-o", "json:" + json_path,
                   *more)
    else:
        boards.run(folder, "--format=json", json_path, "-o", "prom:" + prom,
                   *more)
    with open(os.path.join(scratch, "board.json"), encoding="utf-8") as f:
        document = json.load(f)
    port = free_port()
    exporter = subprocess.Popen(
        [NODE_EXPORTER, "--web.listen-address=127.0.0.1:%d" % port,
         "--collector.disable-defaults", "--collector.textfile",
         "--collector.textfile.directory=" + metrics],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        text = scrape(exporter, "http://127.0.0.1:%d/metrics" % port)
    finally:
        exporter.terminate()
        exporter.wait()
    if "node_textfile_scrape_error 0" not in text:
        fail("%s: the textfile collector failed: %s" % (what, text))
    served = served_samples(text)
    expected = expected_samples(document)
    if set(served) != set(expected):
        fail("%s: served but not in the JSON %s; in the JSON but not served "
             "%s" % (what, sorted(set(served) - set(expected)),
                     sorted(set(expected) - set(served))))
    for key, value in expected.items():
        if not same_figure(served[key], value):
            fail("%s: %s served %r, the JSON gives %r"
                 % (what, key, served[key], value))
    print("check_prom: the node exporter serves %s's %d figures"
          % (what, len(served)))


def check_node_exporter(boards, scratch):
    need(NODE_EXPORTER, "prometheus-node-exporter")
    check_served(boards, boards.sample(), scratch, "the sample board", True)
    check_served(boards, boards.named(EVERY_BYTE), scratch,
                 "the every-byte name", False)
    # With the history, what changed since the run before is served too.
    folder = boards.sample()
    boards.run(folder, "--history=RUNS.JSN", "FIRST.ANS")
    check_served(boards, folder, scratch, "a run after another", True,
                 "--history=RUNS.JSN")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--sample-tool", required=True)
    parser.add_argument("check", choices=["promtool", "node_exporter"])
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        boards = Boards(args.app, args.sample_tool, scratch)
        globals()["check_" + args.check](boards, scratch)
    print("check_prom %s: passed" % args.check)


if __name__ == "__main__":
    main()
