#!/usr/bin/python3
"""Runs the real program with the csv form and reads what it writes as a
spreadsheet's importer would: Python's csv module, strict, on the bytes as
UTF-8.

    check_csv.py --app APP --sample-tool TOOL

With --history: one row per run line of the history (damaged lines left
out, a date edited by hand with quotes and a comma read back as it was),
each figure equal to the line's, this run's last, every row ending in CR LF.
Without: this run alone, its figures those of the JSON report. Exit status
0 when every check passes, 1 when one fails.
"""
import argparse
import csv
import io
import json
import math
import os
import subprocess
import sys
import tempfile

FIGURES = {"min": "min", "average": "avg", "max": "max", "total": "total"}
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print(f"FAIL: {what}", file=sys.stderr)


def run(app, folder, *arguments):
    result = subprocess.run([app, "-q", *arguments], cwd=folder,
                            capture_output=True)
    if result.returncode != 0:
        sys.exit(f"{arguments}: exit status {result.returncode}: "
                 f"{result.stderr.decode(errors='replace')}")
    return result.stderr.decode()


def read_csv(path):
    """The rows, each checked to end in CR LF and to hold no stray quote."""
    with open(path, "rb") as file:
        data = file.read()
    check(data.endswith(b"\r\n"), f"{path}: ends with CR LF")
    check(b"\n" not in data.replace(b"\r\n", b""), f"{path}: CR LF only")
    text = data.decode("utf-8")
    return list(csv.reader(io.StringIO(text, newline=""), strict=True))


def is_run(line):
    """Whether the program takes a history line as a run's."""
    try:
        run_line = json.loads(line)
    except ValueError:
        return False
    if not isinstance(run_line, dict):
        return False
    when = run_line.get("generated_at")
    users = run_line.get("user_count")
    statistics = run_line.get("statistics")
    if not isinstance(when, str) or len(when) < 10:
        return False
    if type(users) is not int or users < 0:
        return False
    if not isinstance(statistics, dict):
        return False
    logons = statistics.get("logons")
    if not isinstance(logons, dict):
        return False
    total = logons.get("total")
    return (type(total) in (int, float) and math.isfinite(total))


def date_and_time(when):
    if len(when) >= 19 and when[10] == "T":
        return when[:10] + " " + when[11:19]
    return when


def check_row(row, header, run_line, what):
    check(len(row) == len(header), f"{what}: {len(row)} cells")
    check(row[0] == date_and_time(run_line["generated_at"]),
          f"{what}: date and time {row[0]!r}")
    check(row[1] == str(run_line["user_count"]), f"{what}: users {row[1]!r}")
    statistics = run_line["statistics"]
    for name, cell in zip(header[2:], row[2:]):
        quantity, _, figure = name.rpartition(" ")
        value = statistics.get(quantity, {}).get(FIGURES[figure])
        if value is None or isinstance(value, str):
            check(cell == "", f"{what}: {name} empty, not {cell!r}")
        else:
            check(cell != "" and float(cell) == value,
                  f"{what}: {name} {cell!r}, the line's {value!r}")


def check_header(header):
    check(header[:2] == ["date and time", "users"], f"header {header[:2]}")
    check(len(header) == 2 + 4 * 17, f"header of {len(header)} cells")
    check("logons total" in header and "time_online_hours average" in header,
          "header names the figures")


def with_history(app, folder):
    for _ in range(3):
        run(app, folder, "STATS.ANS", "--history=HIST.JSN")
    with open(os.path.join(folder, "HIST.JSN"), "ab") as history:
        history.write(b"my notes\n\n")
        history.write(json.dumps({
            "generated_at": "night of \"22\", 2026",
            "user_count": 4,
            "statistics": {"logons": {"min": None, "total": 12},
                           "age": {"max": "old"}}}).encode() + b"\n")
        history.write(b'{"user_count":4}\n')
        history.write(b'{"program":"VAVUveve","generated_at":"2026-')
    errors = run(app, folder, "--format=csv", "STATS.CSV",
                 "--history=HIST.JSN", "-o", "csv:COPY.CSV")
    check("skipped 3 damaged lines" in errors, f"the warning: {errors!r}")
    with open(os.path.join(folder, "HIST.JSN"), "rb") as history:
        lines = history.read().decode().split("\n")
    runs = [json.loads(line) for line in lines if line and is_run(line)]
    check(len(runs) == 5, f"{len(runs)} runs in the history")
    rows = read_csv(os.path.join(folder, "STATS.CSV"))
    check(rows == read_csv(os.path.join(folder, "COPY.CSV")),
          "-o csv: the same rows")
    header = rows[0]
    check_header(header)
    check(len(rows) == 1 + len(runs), f"{len(rows) - 1} rows")
    for number, (row, run_line) in enumerate(zip(rows[1:], runs), 1):
        check_row(row, header, run_line, f"row {number}")
    check(rows[4][0] == "night of \"22\", 2026", f"the quoted date {rows[4][0]!r}")
    # This run's line, added after the csv was written, is its last row.
    check(runs[-1] == json.loads(lines[-2]), "this run's line last")


def without_history(app, folder):
    run(app, folder, "--format=csv", "ALONE.CSV", "-o", "json:ALONE.JSN")
    rows = read_csv(os.path.join(folder, "ALONE.CSV"))
    check_header(rows[0])
    check(len(rows) == 2, f"alone: {len(rows) - 1} rows")
    with open(os.path.join(folder, "ALONE.JSN"), encoding="utf-8") as file:
        report = json.load(file)
    check(rows[1][1] == str(report["user_count"]), "alone: the users")
    for name, cell in zip(rows[0][2:], rows[1][2:]):
        quantity, _, figure = name.rpartition(" ")
        if figure == "total":
            continue  # the JSON report has no totals
        value = report["statistics"][quantity][FIGURES[figure]]
        check((cell == "") if value is None else float(cell) == value,
              f"alone: {name} {cell!r}, the report's {value!r}")
    check(rows[1][0] == date_and_time(report["generated_at"]),
          "alone: the date and time")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--sample-tool", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(work, "board")
        subprocess.run([os.path.abspath(args.sample_tool), folder], check=True,
                       stdout=subprocess.DEVNULL)
        app = os.path.abspath(args.app)
        with_history(app, folder)
        without_history(app, folder)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
