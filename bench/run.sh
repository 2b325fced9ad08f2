#!/usr/bin/env bash
# Builds an optimised VAVUveve and runs the benchmark (see benchmark.py).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target VAVUveve make_sample_bbs >/dev/null
exec python3 bench/benchmark.py --app build-bench/VAVUveve \
  --sample-tool build-bench/make_sample_bbs "$@"
