#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, writes their seed inputs, and
# runs each target for SECONDS (default 60). A crash, a leak, a sanitizer
# report, a failed check or an input that runs over 10 seconds stops the
# script with a non-zero status; the input is kept in build-fuzz/artifacts.
# Further arguments go to every fuzzer (e.g. -jobs=6 -workers=6).
#
#   scripts/fuzz.sh [SECONDS [LIBFUZZER-OPTION...]]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DVAVUVEVE_FUZZ=ON -DBUILD_TESTING=OFF -DVAVUVEVE_WERROR=ON
cmake --build build-fuzz -j"$(nproc)"
build-fuzz/fuzz/make_fuzz_seeds build-fuzz/corpus
# The zone file's reader starts from real zone files (Debian: tzdata).
mkdir -p build-fuzz/corpus/zone_file
for zone in Europe/Berlin America/New_York Australia/Lord_Howe Asia/Kathmandu Africa/Casablanca UTC; do
  cp /usr/share/zoneinfo/"$zone" build-fuzz/corpus/zone_file/"${zone//\//-}"
done
mkdir -p build-fuzz/artifacts

# Longest inputs: a Config.dat and a little more, twenty user records,
# sixty-four date texts, a few lines of coded text (each is rendered once
# a byte at a time as well), a history of a dozen runs and a zone file of
# a few hundred transitions.
declare -A max_len=([config_record]=6000 [user_list]=20480 [date_text]=512 [coded_text]=4096 [history]=8192 [zone_file]=8192)
for target in config_record user_list date_text coded_text history zone_file; do
  printf -- '--- fuzz_%s for %s s\n' "$target" "$seconds"
  build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="${max_len[$target]}" -print_final_stats=1 \
    -artifact_prefix=build-fuzz/artifacts/"$target"- "$@" build-fuzz/corpus/"$target"
done
