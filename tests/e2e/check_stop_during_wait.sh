#!/usr/bin/env bash
# The Windows build under Wine: a stop (Ctrl-C, which Wine makes of SIGINT)
# during the wait for a bulletin a board holds open ends the run at once.
# The bulletin keeps its old bytes, the history gains no line, no new file is
# left, and an output already put in place before the wait stays new.
#
#   check_stop_during_wait.sh VAVUVEVE_EXE HOLD_OPEN_EXE MAKE_SAMPLE_BBS
set -euo pipefail
app=$1 holder=$2 sample_tool=$3
board=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$board"' EXIT
cd "$board"
"$sample_tool" . >/dev/null
printf 'old bulletin\r\n' >STATS.ANS
: >H.JSN
# Held far longer than a stopped run takes: a run that went on waiting
# would write the bulletin once it is let go.
wine "$holder" STATS.ANS 60000 >held.txt &
until grep -q held held.txt 2>/dev/null; do sleep 0.1; done
wine "$app" --wait=600 --history=H.JSN FIRST.TXT -o bbs:STATS.ANS </dev/null >out.txt 2>&1 &
run=$!
# FIRST.TXT goes in place just before the wait for STATS.ANS.
until [ -e FIRST.TXT ]; do sleep 0.05; done
kill -INT "$run"
status=0
wait "$run" || status=$?
fail() {
  echo "check_stop_during_wait: $*" >&2
  exit 1
}
[ "$status" != 0 ] || fail "the run ended with status 0: the stop did not end it"
[ "$(cat STATS.ANS)" = $'old bulletin\r' ] || fail "the bulletin was written"
[ ! -s H.JSN ] || fail "the history gained a line"
grep -q "System user statistics" FIRST.TXT || fail "the output already in place is not new"
if ls -A | grep -q VAVUveve-new; then
  fail "a new file was left: $(ls -A | grep VAVUveve-new)"
fi
echo "stopped during the wait with status $status; the bulletin, the history and the folder as they were"
