#!/usr/bin/env bash
# Prints the CPU share and memory (PSS) of the game window and of a bare SDL loop, each
# measured over 20 s at 60 Hz under Xvfb. Usage: window_cost.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
seconds=${2:-20}

measure() {  # measure NAME COMMAND...
    local name=$1
    shift
    "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep 2  # let start-up settle
    local ticks=$(getconf CLK_TCK)
    local before after
    before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    sleep "$seconds"
    after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    local pss
    pss=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v n="$name" -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" -v p="$pss" \
        'BEGIN {printf "%-14s CPU %5.2f %% of a core   PSS %6.1f MB\n", n, 100 * t / hz / s, p / 1024}'
}

export KORVAN_SCALE=1 XDG_DATA_HOME=$(mktemp -d)
run() {
    measure "korvan" "$build/korvan"
    measure "bare SDL loop" "$build/bin/bare_sdl_loop"
}
export -f measure run
export build seconds
"$top/tests/e2e/with_display.sh" bash -c run
