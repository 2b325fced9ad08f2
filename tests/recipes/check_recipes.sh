#!/usr/bin/env bash
# The README's recipes, each read from README.md and run exactly as it
# stands there, so that the two cannot drift apart:
#
#   check_recipes.sh dos-sample SAMPLE_TOOL PROGRAM
#       the drive-letter example (./build/make_sample_bbs --dos ...), in a
#       scratch folder whose build/ holds the tool and the program
#   check_recipes.sh install DEB_FOLDER
#       the Debian package's install line, from a folder holding dist/
#   check_recipes.sh cron SAMPLE_TOOL
#       the crontab line, as cron runs it: /bin/sh -c under
#       env -i PATH=/usr/bin:/bin, as the unprivileged user nobody, on a
#       board at /srv/bbs that nobody owns (a scratch folder mounted there in
#       a mount namespace of its own)
#   check_recipes.sh emulator SAMPLE_TOOL
#       the DOS emulator's line, on the board make_sample_bbs --dos writes,
#       mounted at /srv/dos/c the same way
#   check_recipes.sh systemd
#       the service and the timer through systemd-analyze verify
#   check_recipes.sh task-scheduler SAMPLE_TOOL PROGRAM_EXE
#       the command the Windows task runs (/TR), by Wine's cmd, with C:\BBS
#       a sample board and C:\Tools\VAVUveve.exe the program
#
# All but dos-sample and install need the program installed as the .deb
# installs it (/usr/bin/VAVUveve), whose report on the sample board the
# recipes' reports must equal; cron, emulator and install need root. A check that cannot run here says why and exits 77 (skipped).
set -euo pipefail

readme=$(cd "$(dirname "$0")/../.." && pwd)/README.md
installed_program=/usr/bin/VAVUveve
board_name="The Rusty Modem BBS"

fail() {
  printf 'check_recipes: %s\n' "$*" >&2
  exit 1
}

skip() {
  printf 'check_recipes: skipped: %s\n' "$*"
  exit 77
}

# The one indented (code) line of README.md that matches the extended regular
# expression $1 (after its four spaces), without the indent.
readme_line() {
  local lines
  lines=$(sed -n 's/^    //p' "$readme" | grep -E -- "$1" || true)
  if [ "$(printf '%s' "$lines" | grep -c '^')" != 1 ]; then
    fail "README.md has not one recipe line matching '$1': ${lines:-none}"
  fi
  printf '%s\n' "$lines"
}

# The indented block that follows the first line of README.md naming `$1`
# (blank lines inside it kept), without the indent.
readme_block() {
  awk -v name="$1" '
    !found && index($0, name) { found = 1; next }
    found && /^    / { started = 1; print substr($0, 5); next }
    found && started && /^$/ { print; next }
    found && started { exit }
  ' "$readme" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Others (nobody, the mount) must reach the folders below it.
chmod 755 "$scratch"

need_root() {
  [ "$(id -u)" = 0 ] || skip "$1 needs root"
}

need_installed_program() {
  [ -x "$installed_program" ] || skip "$installed_program is not installed (the .deb puts it there)"
}

# The report the installed program writes for the plain sample board, to
# compare a recipe's report with.
reference_report() {
  local tool=$1 board=$scratch/reference
  "$tool" "$board"
  (cd "$board" && "$installed_program" STATS.ANS >/dev/null)
  printf '%s\n' "$board/STATS.ANS"
}

expect_report() {
  local written=$1 reference=$2
  [ -s "$written" ] || fail "no report at $written"
  cmp "$reference" "$written" || fail "$written differs from the installed program's report"
  grep -q "$board_name" "$written" || fail "$written does not name the board"
}

# Runs `command` with the scratch folder $1 mounted at /srv, in a mount
# namespace of its own, as user $2, with only PATH=/usr/bin:/bin (and what
# cron sets besides) in the environment, under /bin/sh -c.
run_at_srv() {
  local folder=$1 user=$2 command=$3
  [ -d /srv ] || skip "no /srv to mount the board on"
  unshare --mount --propagation private -- /bin/sh -c '
    mount --bind "$1" /srv &&
      exec setpriv --reuid="$2" --regid="$(id -g "$2")" --clear-groups -- \
        env -i PATH=/usr/bin:/bin HOME=/ SHELL=/bin/sh LOGNAME="$2" /bin/sh -c "$3"
  ' check_recipes "$folder" "$user" "$command"
}

check_dos_sample() {
  local tool program line
  tool=$(realpath "$1")
  program=$(realpath "$2")
  line=$(readme_line '^\./build/make_sample_bbs --dos ')
  mkdir "$scratch/build"
  ln -s "$tool" "$scratch/build/make_sample_bbs"
  ln -s "$program" "$scratch/build/VAVUveve"
  local shown
  shown=$(cd "$scratch" && /bin/sh -c "$line") || fail "the example failed: $line"
  local report=$scratch/dos-sample/C/BBS/GFILES/STATS.ANS
  [ -s "$report" ] || fail "the example wrote no $report"
  [[ $shown == *"$(cat -v "$report")" ]] || fail "the example did not end by showing the report"
  # The same board where DATA\ is found without a drive: the same report.
  "$tool" "$scratch/plain"
  (cd "$scratch/plain" && "$program" STATS.ANS >/dev/null)
  cmp "$scratch/plain/STATS.ANS" "$report" || fail "the DOS board's report differs from the plain one's"
}

check_install() {
  local folder=$1 line version
  line=$(readme_line '^sudo apt install \./dist/vavuveve_')
  need_root "the install line"
  command -v sudo >/dev/null || skip "no sudo"
  version=$(sed -n 's/^project(VAVUveve VERSION \([0-9.]*\).*/\1/p' "$(dirname "$readme")/CMakeLists.txt")
  [[ $line == *"vavuveve_${version}_amd64.deb"* ]] || fail "the install line names another version than $version: $line"
  (cd "$folder" && /bin/sh -c "$line" </dev/null) || fail "the install line failed: $line"
  "$installed_program" --version | grep -qx "VAVUveve $version" || fail "the installed program is not $version"
}

check_cron() {
  local tool=$1 line schedule command
  line=$(readme_line '^[0-9]+ [0-9]+ \* \* \* ')
  need_root "running the cron line as nobody"
  need_installed_program
  schedule=$(printf '%s\n' "$line" | cut -d ' ' -f 1-5)
  [ "$schedule" = "30 4 * * *" ] || fail "the cron line does not run at 04:30: $line"
  command=$(printf '%s\n' "$line" | cut -d ' ' -f 6-)
  # cron turns an unescaped % into a line end.
  [[ $command != *%* ]] || fail "the cron line holds a %: $command"
  [[ $command == "cd /srv/bbs && "* || $command == *" -C /srv/bbs "* ]] ||
    fail "the cron line does not run in /srv/bbs: $command"

  local reference
  reference=$(reference_report "$tool")
  mkdir "$scratch/srv"
  "$tool" "$scratch/srv/bbs"
  mkdir "$scratch/srv/bbs/GFILES"
  chown -R nobody "$scratch/srv/bbs"
  run_at_srv "$scratch/srv" nobody "$command" || fail "the cron line failed: $command"
  expect_report "$scratch/srv/bbs/GFILES/STATS.ANS" "$reference"
  if [[ $command == *--history=* ]]; then
    # A second night adds a second line to the history.
    local history
    history=$scratch/srv/bbs/$(printf '%s\n' "$command" | sed 's/.*--history=\([^ ]*\).*/\1/')
    run_at_srv "$scratch/srv" nobody "$command" || fail "the cron line failed a second time: $command"
    [ "$(wc -l <"$history")" = 2 ] || fail "two nights left $(wc -l <"$history") lines in $history"
  fi
  local log
  log=$(find "$scratch/srv/bbs" -maxdepth 1 -name '*.log')
  [ -n "$log" ] || fail "the cron line kept no log in the board's folder"
  [ ! -s "$log" ] || fail "the cron line logged: $(cat "$log")"
}

check_emulator() {
  local tool=$1 line
  line=$(readme_line '^cd /srv/dos/c/BBS && ')
  need_root "mounting the board at /srv/dos/c"
  need_installed_program
  local reference
  reference=$(reference_report "$tool")
  "$tool" --dos "$scratch/dos"
  mkdir -p "$scratch/srv/dos"
  mv "$scratch/dos/C" "$scratch/srv/dos/c"
  run_at_srv "$scratch/srv" root "$line" >/dev/null || fail "the emulator's line failed: $line"
  expect_report "$scratch/srv/dos/c/BBS/GFILES/STATS.ANS" "$reference"
  [ -z "$(find "$scratch/srv" -name 'GFILESSTATS.ANS')" ] || fail "the shell took the backslash"
}

check_systemd() {
  command -v systemd-analyze >/dev/null || skip "no systemd-analyze"
  need_installed_program
  local unit
  for unit in vavuveve.service vavuveve.timer; do
    readme_block "/etc/systemd/system/$unit" >"$scratch/$unit"
    grep -q '^\[Unit\]$' "$scratch/$unit" || fail "README.md has no unit $unit"
  done
  grep -qx "ExecStart=$installed_program GFILES\\\\\\\\STATS.ANS" "$scratch/vavuveve.service" ||
    fail "the service does not run $installed_program: $(grep ExecStart "$scratch/vavuveve.service")"
  local report
  report=$(cd "$scratch" && SYSTEMD_LOG_LEVEL=notice systemd-analyze verify \
    "$scratch/vavuveve.service" "$scratch/vavuveve.timer" 2>&1) ||
    fail "systemd-analyze verify: $report"
  if printf '%s\n' "$report" | grep -q vavuveve; then
    fail "systemd-analyze verify: $report"
  fi
}

check_task_scheduler() {
  local tool=$1 exe=$2 line run
  line=$(readme_line '^schtasks /Create ')
  command -v wine >/dev/null || skip "no Wine"
  need_installed_program
  run=$(printf '%s\n' "$line" | sed -n 's/.* \/TR "\(.*\)"$/\1/p')
  [[ $run == "cmd /c "* ]] || fail "the task does not run cmd /c: $line"
  local reference
  reference=$(reference_report "$tool")
  export WINEPREFIX=$scratch/wineprefix WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml= wineboot -i >/dev/null 2>&1
  local drive_c=$WINEPREFIX/drive_c
  mkdir -p "$drive_c/Tools"
  cp "$exe" "$drive_c/Tools/VAVUveve.exe"
  "$tool" "$drive_c/BBS"
  mkdir "$drive_c/BBS/GFILES"
  wine cmd /c "${run#cmd /c }" || fail "the task's command failed: $run"
  wineserver -w
  expect_report "$drive_c/BBS/GFILES/STATS.ANS" "$reference"
  [ -e "$drive_c/BBS/vavuveve.log" ] || fail "the task kept no log"
  [ ! -s "$drive_c/BBS/vavuveve.log" ] || fail "the task logged: $(cat "$drive_c/BBS/vavuveve.log")"
}

[ $# -ge 1 ] || fail "usage: check_recipes.sh dos-sample|install|cron|emulator|systemd|task-scheduler ..."
check=$1
shift
case $check in
  dos-sample) check_dos_sample "$@" ;;
  install) check_install "$@" ;;
  cron) check_cron "$@" ;;
  emulator) check_emulator "$@" ;;
  systemd) check_systemd ;;
  task-scheduler) check_task_scheduler "$@" ;;
  *) fail "unknown check: $check" ;;
esac
echo "check_recipes $check: passed"
