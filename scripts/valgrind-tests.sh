#!/usr/bin/env bash
# The whole test suite once under valgrind's memcheck: the unit tests, the
# end-to-end tests, and the program itself in every end-to-end run. Any
# memcheck error or definite leak fails the script.
#
#   scripts/valgrind-tests.sh [BUILD-DIR]   (default: build, the README's)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

cmake -S . -B "$build" -DVAVUVEVE_WERROR=ON
cmake --build "$build" -j"$(nproc)"

memcheck=(valgrind -q --error-exitcode=1 --leak-check=full)
"${memcheck[@]}" "$build"/tests/unit_tests
# The program's own exit statuses are 0, 1 and 255; 99 is memcheck's, which
# no end-to-end test expects, so an error in any run fails that test.
VAVUVEVE_APP="valgrind -q --error-exitcode=99 --leak-check=full $PWD/$build/VAVUveve" \
  "${memcheck[@]}" "$build"/tests/e2e_tests
