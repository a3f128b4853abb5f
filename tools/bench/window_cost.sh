#!/usr/bin/env bash
# Prints what the game window costs in each of its states, next to a bare SDL loop presenting a
# surface of the same size, in one run under Xvfb at 60 Hz: CPU share of a core, its ratio to
# the bare loop's, and memory (PSS). The states are reached as a user would: the title screen;
# START, then "IDLE" (no typing); "ACTIVE" (xdotool typing into another window); "IDLE_SCENE"
# (ten seconds without typing). Usage: window_cost.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
seconds=${2:-20}

run() {
    source "$top/tests/e2e/korvan_window.sh"
    local hz work
    hz=$(getconf CLK_TCK)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' RETURN
    export KORVAN_SCALE=1 XDG_DATA_HOME=$work/data KORVAN_LOG=debug

    cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
    pss_mb() { awk '/^Pss:/ {printf "%.1f", $2 / 1024}' "/proc/$1/smaps_rollup"; }
    # row NAME TICKS SECONDS PID: one line of the table; the bare loop's share is the yardstick.
    row() {
        awk -v n="$1" -v t="$2" -v s="$3" -v hz="$hz" -v p="$(pss_mb "$4")" -v bare="${bare:-}" \
            'BEGIN { cpu = 100 * t / hz / s
                     ratio = bare == "" ? 1 : cpu / bare
                     printf "%-14s %7.2f %%   %6.2f x   %7s MB\n", n, cpu, ratio, p }'
    }
    # ticks_over PID SECONDS: the process's CPU ticks over that many seconds.
    ticks_over() {
        local before
        before=$(cpu_ticks "$1")
        sleep "$2"
        echo $(($(cpu_ticks "$1") - before))
    }
    # wait_for_log PATTERN FROM_LINE: waits (up to 10 s) for PATTERN after line FROM_LINE.
    wait_for_log() {
        for _ in $(seq 200); do
            tail -n +"$2" "$work/log" | grep -q "$1" && return 0
            sleep 0.05
        done
        echo "no log line '$1'" >&2
        return 1
    }

    printf '%-14s %9s   %8s   %10s\n' state "CPU" "vs bare" PSS

    "$build/bin/bare_sdl_loop" >/dev/null 2>&1 &
    local loop=$!
    sleep 2
    local ticks
    ticks=$(ticks_over "$loop" "$seconds")
    bare=$(awk -v t="$ticks" -v s="$seconds" -v hz="$hz" 'BEGIN {print 100 * t / hz / s}')
    row "bare SDL loop" "$ticks" "$seconds" "$loop"
    kill "$loop"
    wait "$loop" 2>/dev/null || true

    "$build/korvan" 2>"$work/log" &
    local game=$!
    local window
    window=$(korvan_window)
    [ -n "$window" ] || { echo "the game window did not show" >&2; return 1; }
    sleep 2
    row "title" "$(ticks_over "$game" "$seconds")" "$seconds" "$game"

    # "IDLE" lasts ten seconds without typing; it is measured in pieces of 7 s, each begun
    # after a key tap has come and gone.
    xdotool mousemove --window "$window" 120 157 click 1
    sleep 1
    xmessage -geometry +400+400 "typing goes here" &
    local other=$!
    sleep 0.5
    xdotool search --onlyvisible --name '^xmessage$' windowactivate --sync 2>/dev/null || true
    local idle_ticks=0 idle_seconds=0 piece=7 from
    while [ "$idle_seconds" -lt "$seconds" ]; do
        from=$(($(wc -l <"$work/log") + 1))
        xdotool key space
        wait_for_log 'activity-changed true' "$from"
        wait_for_log 'activity-changed false' "$from"
        idle_ticks=$((idle_ticks + $(ticks_over "$game" "$piece")))
        idle_seconds=$((idle_seconds + piece))
    done
    row "IDLE" "$idle_ticks" "$idle_seconds" "$game"

    # "ACTIVE": steady typing, measured once it has begun.
    xdotool type --delay 150 "$(head -c 4000 /dev/zero | tr '\0' 'k')" &
    local typist=$!
    sleep 2
    row "ACTIVE" "$(ticks_over "$game" "$seconds")" "$seconds" "$game"
    kill "$typist" 2>/dev/null || true
    wait "$typist" 2>/dev/null || true

    # "IDLE_SCENE": ten seconds after the typing stops, and some margin.
    sleep 12
    row "IDLE_SCENE" "$(ticks_over "$game" "$seconds")" "$seconds" "$game"

    kill "$other" 2>/dev/null || true
    wmctrl -c Korvan
    wait "$game" 2>/dev/null || true
}
export -f run
export build seconds top
"$top/tests/e2e/with_display.sh" bash -c run
