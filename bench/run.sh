#!/usr/bin/env bash
# Builds an optimised VAVUveve, and once more for each fast path with that
# path plain (-DVAVUVEVE_PLAIN_<CASE>=ON, in build-bench-plain-<case>), and
# runs the benchmark (see benchmark.py). With --before-commit REF first, it
# also builds commit REF (from `git archive`, in build-bench-before) and
# times its --view beside this one's. Further arguments go to benchmark.py;
# with --view-only, only the view's fast paths are built plain.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${VAVUVEVE_BENCH_JOBS:-6}
before=()
if [ "${1:-}" = --before-commit ]; then
  ref=${2:?--before-commit needs a commit}
  shift 2
  rm -rf build-bench-before-src
  mkdir build-bench-before-src
  git archive "$ref" | tar -x -C build-bench-before-src
  cmake -S build-bench-before-src -B build-bench-before -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-bench-before -j"$jobs" --target VAVUveve >/dev/null
  before=(--before build-bench-before/VAVUveve)
fi

build() {
  local folder=$1
  shift
  cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
  cmake --build "$folder" -j"$jobs" --target VAVUveve >/dev/null
}

build build-bench
cmake --build build-bench -j"$jobs" --target make_sample_bbs >/dev/null
plain=()
for case in $(python3 bench/benchmark.py --list-cases "$@"); do
  option=VAVUVEVE_PLAIN_${case^^}
  folder=build-bench-plain-$case
  build "$folder" -D"$option"=ON
  # A case the build does not know would time the fast path twice.
  grep -q "^$option:BOOL=ON$" "$folder/CMakeCache.txt" ||
    { echo "bench/run.sh: $option is not a build option" >&2; exit 1; }
  plain+=(--plain "$case=$folder/VAVUveve")
done
exec python3 bench/benchmark.py --app build-bench/VAVUveve \
  --sample-tool build-bench/make_sample_bbs "${plain[@]}" "${before[@]}" "$@"
