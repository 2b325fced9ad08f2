#!/usr/bin/env bash
# --view of a file of line ends far larger than its memory: builds an
# optimised VAVUveve, writes GIGABYTES (default 10) of CR LF pairs, and shows
# the file in every form with an address space of 64 MiB (ulimit -v). For
# each form it prints the time, the bytes put out (checked against the count
# the form must have) and the peak resident memory, by GNU time.
#
#   bash bench/view.sh [GIGABYTES]
#
# It needs GIGABYTES of free space in the temporary folder (TMPDIR).
set -euo pipefail
cd "$(dirname "$0")/.."
gigabytes=${1:-10}
address_space_kib=65536

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"${JOBS:-$(nproc)}" --target VAVUveve >/dev/null
app=$PWD/build-bench/VAVUveve

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
bytes=$((gigabytes * 1000 * 1000 * 1000))
line_ends=$((bytes / 2))
printf 'writing %d GB of line ends...\n' "$gigabytes"
yes $'\r' | head -c "$bytes" >BIG.ANS || true
test "$(stat -c %s BIG.ANS)" -eq "$bytes"
# The web page's frame, from a file of the same name with nothing in it.
mkdir empty && : >empty/BIG.ANS
page_frame=$(cd empty && "$app" --view BIG.ANS --format=html | wc -c)

declare -A expected=(
  [bbs]=$bytes
  [ansi]=$((line_ends * 5)) # ESC [ 0 m LF
  [html]=$((line_ends + page_frame))
  [text]=$line_ends
)
printf '%-5s %10s %16s %12s\n' form seconds 'bytes out' 'peak memory'
for form in bbs ansi html text; do
  (
    ulimit -v "$address_space_kib"
    /usr/bin/time -f '%e %M' -o time "$app" --view BIG.ANS --format="$form" | wc -c >count
  )
  read -r seconds peak_kib <time
  count=$(cat count)
  printf '%-5s %10s %16d %8d KiB\n' "$form" "$seconds" "$count" "$peak_kib"
  if [ "$count" -ne "${expected[$form]}" ]; then
    echo "$form: expected ${expected[$form]} bytes" >&2
    exit 1
  fi
done
