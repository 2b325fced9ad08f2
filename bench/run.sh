#!/usr/bin/env bash
# Builds an optimised VAVUveve, and once more for each fast path with that
# path plain (-DVAVUVEVE_PLAIN_<CASE>=ON, in build-bench-plain-<case>), and
# runs the benchmark (see benchmark.py). Further arguments go to benchmark.py.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${VAVUVEVE_BENCH_JOBS:-6}

build() {
  local folder=$1
  shift
  cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
  cmake --build "$folder" -j"$jobs" --target VAVUveve >/dev/null
}

build build-bench
cmake --build build-bench -j"$jobs" --target make_sample_bbs >/dev/null
plain=()
for case in $(python3 bench/benchmark.py --list-cases); do
  option=VAVUVEVE_PLAIN_${case^^}
  folder=build-bench-plain-$case
  build "$folder" -D"$option"=ON
  # A case the build does not know would time the fast path twice.
  grep -q "^$option:BOOL=ON$" "$folder/CMakeCache.txt" ||
    { echo "bench/run.sh: $option is not a build option" >&2; exit 1; }
  plain+=(--plain "$case=$folder/VAVUveve")
done
exec python3 bench/benchmark.py --app build-bench/VAVUveve \
  --sample-tool build-bench/make_sample_bbs "${plain[@]}" "$@"
