#!/usr/bin/env bash
# The whole test suite once under valgrind's memcheck: the unit tests, the
# end-to-end tests, and the program itself in every end-to-end run. Any
# memcheck error or definite leak fails the script.
#
#   scripts/valgrind-tests.sh [BUILD-DIR]   (default: build-valgrind)
#
# The build is the README's, but with the program linked to the shared C
# library: memcheck can watch the heap only of a program that takes malloc()
# from there.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-valgrind}

cmake -S . -B "$build" -DVAVUVEVE_WERROR=ON -DVAVUVEVE_STATIC=OFF
cmake --build "$build" -j"$(nproc)"

memcheck=(valgrind -q --error-exitcode=1 --leak-check=full)
"${memcheck[@]}" "$build"/tests/unit_tests
# The program's own exit statuses are 0, 1 and 255; 99 is memcheck's, which
# no end-to-end test expects, so an error in any run fails that test.
VAVUVEVE_APP="valgrind -q --error-exitcode=99 --leak-check=full $PWD/$build/VAVUveve" \
  "${memcheck[@]}" "$build"/tests/e2e_tests
