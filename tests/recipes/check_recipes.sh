#!/usr/bin/env bash
# The READMEs' recipes, each read from README.md, or from the Windows zip's
# README.txt, and run exactly as it stands there, so that the two cannot
# drift apart:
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
#   check_recipes.sh task-scheduler SAMPLE_TOOL ZIP_FOLDER
#       README.txt's task (schtasks /Create): the command it runs (/TR),
#       started by Wine as the Task Scheduler starts it (Wine's schtasks
#       does not run tasks), twice, on a sample board at C:\BBS, with the
#       unzipped ZIP_FOLDER in C:\VAVUveve; and the manual page's copy of the
#       task the same as README.txt's (the emulator's line likewise, below)
#   check_recipes.sh windows-sample SAMPLE_TOOL ZIP_FOLDER
#       README.txt's PATH line and its try-out with make_sample_bbs.exe, at
#       a command prompt (Wine's cmd running them from a batch file)
#   check_recipes.sh windows-emulator SAMPLE_TOOL ZIP_FOLDER
#       README.txt's DOS emulator line (set VAVUVEVE_DRIVE_C=...) the same
#       way, on the board make_sample_bbs --dos writes, with another user
#       list that only the variable steers past
#
# All but dos-sample and install need the program installed as the .deb
# installs it (/usr/bin/VAVUveve), whose report on the sample board the
# recipes' reports must equal; cron, emulator and install need root, the
# Windows ones Wine. A check that cannot run here says why and exits 77
# (skipped).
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
  text_line "$readme" "$1"
}

# The same of the text file $1 (a CR before each line end taken out).
text_line() {
  local lines
  lines=$(sed -n 's/\r$//; s/^    //p' "$1" | grep -E -- "$2" || true)
  if [ "$(printf '%s' "$lines" | grep -c '^')" != 1 ]; then
    fail "$(basename "$1") has not one recipe line matching '$2': ${lines:-none}"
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
  grep -qx "ExecStart=$installed_program -q -C /srv/bbs GFILES\\\\\\\\STATS.ANS -o html:GFILES\\\\\\\\STATS.HTM -o json:GFILES\\\\\\\\STATS.JSN --history=HISTORY.JSN" "$scratch/vavuveve.service" ||
    fail "the service does not run $installed_program: $(grep ExecStart "$scratch/vavuveve.service")"
  local report
  report=$(cd "$scratch" && SYSTEMD_LOG_LEVEL=notice systemd-analyze verify \
    "$scratch/vavuveve.service" "$scratch/vavuveve.timer" 2>&1) ||
    fail "systemd-analyze verify: $report"
  if printf '%s\n' "$report" | grep -q vavuveve; then
    fail "systemd-analyze verify: $report"
  fi
}

# A Wine prefix of its own in the scratch folder, with the unzipped release
# (the folder $1) where README.txt says to put it, C:\VAVUveve. Sets
# WINEPREFIX and drive_c, and zip_readme (README.txt as the zip holds it).
make_windows() {
  local zip_folder=$1
  command -v wine >/dev/null || skip "no Wine"
  need_installed_program
  zip_readme=$zip_folder/README.txt
  [ -f "$zip_readme" ] || fail "no README.txt in $zip_folder"
  export WINEPREFIX=$scratch/wineprefix WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml= wineboot -i >/dev/null 2>&1
  drive_c=$WINEPREFIX/drive_c
  mkdir "$drive_c/VAVUveve"
  cp "$zip_folder"/* "$drive_c/VAVUveve/"
}

# The host path of the Windows path $1 on drive C:.
host_path() {
  local path=${1//\\//}
  [[ $path == [Cc]:/* ]] || fail "not a path on drive C: $1"
  printf '%s\n' "$drive_c/${path:3}"
}

# Runs the lines given as a command prompt runs them as they are typed:
# from a batch file, under Wine's cmd, in C:\, echo off. Standard output is
# the commands'. (A batch file and the prompt differ only in % before a
# name that is not set, which these lines do not hold.)
run_at_prompt() {
  local batch=$drive_c/recipe.cmd
  { printf '@echo off\r\n' && printf '%s\r\n' "$@"; } >"$batch"
  local status=0
  (cd "$drive_c" && wine cmd /c 'C:\recipe.cmd') || status=$?
  wineserver -w
  return $status
}

# The JSON file $1 (one document, or with --lines one a line) valid against
# the schema $2, each with the board's 35 users; python3's jsonschema when it
# is there, else only read as JSON.
expect_json() {
  /usr/bin/python3 - "$@" <<'PYTHON' || fail "$1 is not what $2 describes"
import json, sys
path, schema_path = sys.argv[1], sys.argv[2]
lines = len(sys.argv) > 3
with open(path, encoding="utf-8") as f:
    text = f.read()
documents = [json.loads(line) for line in text.splitlines()] if lines else [json.loads(text)]
try:
    import jsonschema
except ImportError:
    jsonschema = None
    print("check_recipes: no jsonschema: %s only read as JSON" % path)
with open(schema_path, encoding="utf-8") as f:
    schema = json.load(f)
for document in documents:
    if jsonschema:
        jsonschema.validate(document, schema)
    assert document["user_count"] == 35, document["user_count"]
PYTHON
}

check_task_scheduler() {
  local tool=$1 line run
  make_windows "$2"
  line=$(text_line "$zip_readme" '^schtasks /Create ')
  local part
  for part in ' /SC DAILY ' ' /ST 04:30 ' ' /RU SYSTEM ' ' /TR "cmd /c '; do
    [[ $line == *"$part"* ]] || fail "the task has no '$part': $line"
  done
  run=$(printf '%s\n' "$line" | sed -n 's/.* \/TR "\(.*\)"$/\1/p')
  [[ $run == "cmd /c "* ]] || fail "the task does not end with /TR \"cmd /c ...\": $line"
  [ ${#run} -le 261 ] || fail "schtasks takes no /TR of more than 261 characters: $run"
  for part in ' -q ' ' -o html:' ' -o json:' ' --history=' ' >NUL 2>>'; do
    [[ $run == *"$part"* ]] || fail "the task's command has no '$part': $run"
  done
  # The Task Scheduler starts the command as it stands, in
  # C:\Windows\System32. Given as words, Wine writes them into the command
  # line as they are, one space between, when none holds a space or a quote.
  local -a words
  read -r -a words <<<"$run"
  [[ $run != *'"'* && "${words[*]}" == "$run" ]] ||
    fail "the task's command holds a quote or a doubled space: $run"
  check_manual_command "$line" "schtasks /Create "

  local board log reference
  board=$(host_path "$(printf '%s\n' "$run" | sed -n 's/.* -C \([^ ]*\) .*/\1/p')")
  log=$(host_path "$(printf '%s\n' "$run" | sed -n 's/.* 2>>\([^ ]*\)$/\1/p')")
  reference=$(reference_report "$tool")
  "$tool" "$board"
  mkdir "$board/GFILES"
  (cd "$drive_c/windows/system32" && wine "${words[@]}") || fail "the task's command failed: $run"
  wineserver -w
  expect_report "$board/GFILES/STATS.ANS" "$reference"
  local html json history
  html=$board/$(board_file "$run" '-o html:')
  json=$board/$(board_file "$run" '-o json:')
  history=$board/$(board_file "$run" '--history=')
  grep -q "$board_name" "$html" || fail "the task wrote no web page of the board at $html"
  [ "$(tail -n 1 "$html")" = '</html>' ] || fail "the web page $html does not end with </html>"
  expect_json "$json" "$2/report.schema.json"
  # A second night adds a second line to the history.
  (cd "$drive_c/windows/system32" && wine "${words[@]}") ||
    fail "the task's command failed a second time: $run"
  wineserver -w
  [ "$(wc -l <"$history")" = 2 ] || fail "two nights left $(wc -l <"$history") lines in $history"
  expect_json "$history" "$2/history.schema.json" --lines
  [ -e "$log" ] || fail "the task kept no log at $log"
  [ ! -s "$log" ] || fail "the task logged: $(cat "$log")"
}

# The board's file that the option $2 of the command $1 names, as a path
# below the board's folder.
board_file() {
  local name
  name=$(printf '%s\n' "$1" | sed -n "s/.* $2\([^ ]*\).*/\1/p")
  [ -n "$name" ] || fail "no $2 in $1"
  printf '%s\n' "${name//\\//}"
}

# The command of the manual page's EXAMPLES that starts with $2, its lines
# joined (they are cut only to fit the page), is $1, README.txt's.
check_manual_command() {
  local manual command
  manual=$(dirname "$readme")/docs/VAVUveve.1.in
  command=$(awk -v start="$2" '
    /^\.Bd -literal/ { literal = 1; next }
    /^\.Ed/ { literal = 0; if (command != "") exit; next }
    literal && index($0, start) == 1 { command = $0; next }
    literal && command != "" && /^    / { sub(/^ +/, ""); command = command " " $0 }
    END { print command }
  ' "$manual" | sed 's/\\e/\\/g')
  [ "$command" = "$1" ] || fail "the manual page's command differs from README.txt's: $command"
}

check_windows_sample() {
  local tool=$1 path_line try reference shown
  make_windows "$2"
  path_line=$(text_line "$zip_readme" '^set "PATH=%PATH%;C:\\VAVUveve"$')
  try=$(text_line "$zip_readme" '^cd /d "%USERPROFILE%" && make_sample_bbs ')
  [[ $try == *" --view "* ]] || fail "the try-out does not show the report: $try"
  shown=$(run_at_prompt "$path_line" "$try" | cat -v) || fail "the try-out failed: $try"
  local report=$drive_c/users/$(id -un)/sample-bbs/STATS.ANS
  [ -s "$report" ] || fail "the try-out wrote no $report"
  # The zip's make_sample_bbs.exe and VAVUveve.exe against the Linux tool's
  # board and the installed program's report and view of it.
  reference=$(reference_report "$tool")
  cmp "$reference" "$report" || fail "$report differs from the installed program's report"
  (cd "$(dirname "$reference")" && "$installed_program" --view STATS.ANS) >"$scratch/view" ||
    fail "the installed program could not view its report"
  [[ $shown == *"VAVUveve program"* ]] || fail "the try-out showed no banner: $shown"
  [[ $shown == *"$(cat -v "$scratch/view")" ]] || fail "the try-out did not end by showing the report: $shown"
}

check_windows_emulator() {
  local tool=$1 path_line line drive folder
  make_windows "$2"
  path_line=$(text_line "$zip_readme" '^set "PATH=%PATH%;C:\\VAVUveve"$')
  line=$(text_line "$zip_readme" '^set "VAVUVEVE_DRIVE_C=')
  drive=$(printf '%s\n' "$line" | sed -n 's/^set "VAVUVEVE_DRIVE_C=\([^"]*\)" && .*/\1/p')
  folder=$(printf '%s\n' "$line" | sed -n 's/.* && cd \/d \([^ ]*\) && .*/\1/p')
  [ -n "$drive" ] && [ -n "$folder" ] ||
    fail "the emulator's line does not set VAVUVEVE_DRIVE_C and then enter the board's folder: $line"
  check_manual_command "$line" 'set "VAVUVEVE_DRIVE_C='
  local reference
  reference=$(reference_report "$tool")
  "$tool" --dos "$scratch/dos"
  mkdir -p "$(dirname "$(host_path "$drive")")"
  mv "$scratch/dos/C" "$(host_path "$drive")"
  # Another list at BBS\DATA\ inside the board's folder, the first place
  # the program looks for C:\BBS\DATA\ without the variable.
  local report
  report=$(host_path "$folder")/GFILES/STATS.ANS
  "$tool" --records 12 "$scratch/other"
  mkdir "$(host_path "$folder")/BBS"
  mv "$scratch/other/DATA" "$(host_path "$folder")/BBS/DATA"
  run_at_prompt "$path_line" "${line#*&& }" >/dev/null || fail "the emulator's line failed without its set"
  [ -s "$report" ] && ! cmp -s "$reference" "$report" ||
    fail "without VAVUVEVE_DRIVE_C the other list was not read: the check cannot tell"
  rm "$report"
  run_at_prompt "$path_line" "$line" >/dev/null || fail "the emulator's line failed: $line"
  expect_report "$report" "$reference"
}

[ $# -ge 1 ] || fail "usage: check_recipes.sh dos-sample|install|cron|emulator|systemd|task-scheduler|windows-sample|windows-emulator ..."
check=$1
shift
case $check in
  dos-sample) check_dos_sample "$@" ;;
  install) check_install "$@" ;;
  cron) check_cron "$@" ;;
  emulator) check_emulator "$@" ;;
  systemd) check_systemd ;;
  task-scheduler) check_task_scheduler "$@" ;;
  windows-sample) check_windows_sample "$@" ;;
  windows-emulator) check_windows_emulator "$@" ;;
  *) fail "unknown check: $check" ;;
esac
echo "check_recipes $check: passed"
