#!/usr/bin/env bash
# Prints what the game window costs in each of its states next to a bare SDL loop presenting a
# surface of the same size, under Xvfb at 60 Hz: the CPU share of a core of each, their ratio,
# and the game's memory (PSS). The bare loop runs beside the game throughout and every sample
# reads both over the same seconds, so that whatever else loads the machine weighs on both
# alike; each state is sampled SAMPLES times and the medians are shown. The states are reached
# as a user would: the title screen; START, then "IDLE" (no typing); "ACTIVE" (xdotool typing
# into another window); "IDLE_SCENE" (ten seconds without typing).
# Usage: window_cost.sh [BUILD_DIR] [SECONDS_PER_SAMPLE] [SAMPLES]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
seconds=${2:-7}
samples=${3:-3}

run() {
    source "$top/tests/e2e/e2e_lib.sh"
    export KORVAN_LOG=debug

    # Nanoseconds the process's threads have run on a CPU (the audio mixer's and the workers'
    # included).
    cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{sum += $1} END {print sum}'; }
    pss_mb() { awk '/^Pss:/ {printf "%.1f", $2 / 1024}' "/proc/$1/smaps_rollup"; }
    # sample SECONDS: appends the game's and the bare loop's CPU shares (%) over those seconds
    # to $game_shares and $bare_shares.
    sample() {
        local game0 bare0
        game0=$(cpu_ns "$korvan_pid")
        bare0=$(cpu_ns "$bare_pid")
        sleep "$1"
        game_shares+=" $(awk -v a="$game0" -v b="$(cpu_ns "$korvan_pid")" -v s="$1" \
            'BEGIN {print (b - a) / s / 1e7}')"
        bare_shares+=" $(awk -v a="$bare0" -v b="$(cpu_ns "$bare_pid")" -v s="$1" \
            'BEGIN {print (b - a) / s / 1e7}')"
    }
    # row NAME: one line of the table from the samples taken since the last row.
    row() {
        awk -v n="$1" -v g="$game_shares" -v b="$bare_shares" -v p="$(pss_mb "$korvan_pid")" '
            function median(list, values, count, i, j, t) {
                count = split(list, values, " ")
                for (i = 2; i <= count; ++i) {
                    for (j = i; j > 1 && values[j - 1] > values[j]; --j) {
                        t = values[j]; values[j] = values[j - 1]; values[j - 1] = t
                    }
                }
                if (count % 2) return values[(count + 1) / 2]
                return (values[count / 2] + values[count / 2 + 1]) / 2
            }
            BEGIN {
                count = split(g, games, " ")
                split(b, bares, " ")
                for (i = 1; i <= count; ++i) {
                    ratios = ratios " " (bares[i] > 0 ? games[i] / bares[i] : 0)
                }
                printf "%-11s %7.2f %%  %7.2f %%  %6.2f x  %7s MB\n",
                       n, median(g), median(b), median(ratios), p
            }'
        game_shares=""
        bare_shares=""
    }
    # wait_for_log PATTERN FROM_LINE: waits (up to 10 s) for PATTERN after line FROM_LINE.
    wait_for_log() {
        for _ in $(seq 200); do
            tail -n +"$2" "$work/korvan.log" | grep -q "$1" && return 0
            sleep 0.05
        done
        fail "no log line '$1'"
    }

    "$build/bin/bare_sdl_loop" >/dev/null 2>&1 &
    bare_pid=$!
    pids+=("$bare_pid")
    launch "$build/korvan" cost
    game_shares=""
    bare_shares=""
    printf '%-11s %9s  %9s  %8s  %10s\n' state game "bare loop" ratio "game PSS"

    sleep 1
    for _ in $(seq "$samples"); do sample "$seconds"; done
    row title

    press_start
    focus_other_window
    # "IDLE" lasts ten seconds without typing: each sample is begun after a key tap has come
    # and gone, and lasts seven seconds at most.
    local from
    for _ in $(seq "$samples"); do
        from=$(($(wc -l <"$work/korvan.log") + 1))
        xdotool key space
        wait_for_log 'activity-changed true' "$from"
        wait_for_log 'activity-changed false' "$from"
        sample "$((seconds < 7 ? seconds : 7))"
    done
    row IDLE

    # "ACTIVE": steady typing, measured once it has begun.
    xdotool type --delay 150 "$(head -c 20000 /dev/zero | tr '\0' 'k')" &
    local typist=$!
    pids+=("$typist")
    sleep 2
    for _ in $(seq "$samples"); do sample "$seconds"; done
    row ACTIVE
    kill "$typist" 2>/dev/null || true
    wait "$typist" 2>/dev/null || true

    # "IDLE_SCENE": ten seconds after the typing stops, and some margin.
    sleep 12
    for _ in $(seq "$samples"); do sample "$seconds"; done
    row IDLE_SCENE

    close_korvan
}
export -f run
export build seconds samples top
"$top/tests/e2e/with_display.sh" bash -c run
