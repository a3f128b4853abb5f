#!/usr/bin/env bash
# Prints how long the game takes from its launch to each line of its debug log, up to the first
# frame shown, under Xvfb: the window's creation ("window scale"), the host calls of start-up
# and "first frame shown". Usage: start_time.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
runs=${2:-5}

run() {
    local work
    work=$(mktemp -d)
    trap 'rm -rf "$work"' RETURN
    export KORVAN_SCALE=1 XDG_DATA_HOME=$work/data KORVAN_LOG=debug SDL_AUDIODRIVER=dummy
    for i in $(seq "$runs"); do
        echo "run $i"
        local start
        start=$(date +%s%N)
        # Each line is stamped with the milliseconds since the launch as it arrives.
        "$build/korvan" 2>&1 >/dev/null | while IFS= read -r line; do
            printf '%6d ms  %s\n' $((($(date +%s%N) - start) / 1000000)) "$line"
            [[ "$line" == *"first frame shown"* ]] && break
        done
        wmctrl -c Korvan 2>/dev/null || true
        wait 2>/dev/null || true
        sleep 0.5
    done
}
export -f run
export build runs
"$top/tests/e2e/with_display.sh" bash -c run
