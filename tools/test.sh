#!/usr/bin/env bash
# Sets up the machine, checks formatting, then builds and runs every test twice: in the
# optimised build and under AddressSanitizer and UndefinedBehaviorSanitizer. Last, every parser
# of outside input is fuzzed for a bounded time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/setup.sh

echo "== formatting"
mapfile -t sources < <(git ls-files '*.cpp' '*.hpp')
if ((${#sources[@]})); then
    clang-format --dry-run --Werror "${sources[@]}"
fi

echo "== layers"
tools/check_includes.sh

echo "== optimised build"
cmake --preset default >/dev/null
cmake --build --preset default
ctest --preset default

echo "== sanitizer build"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
# Display tests drive the optimised binary under Xvfb; the sanitizer run covers everything else.
ASAN_OPTIONS=detect_leaks=1 ctest --preset sanitize -LE display

echo "== fuzzing"
tools/fuzz.sh 20
