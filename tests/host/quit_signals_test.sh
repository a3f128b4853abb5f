#!/usr/bin/env bash
# The real binary on SDL's off-screen driver (chosen, so it runs without a display): a hang-up,
# quit, terminate or interrupt signal ends it as closing the window does, with status 0 and the
# save file written at exit, nothing else left in the data folder. Usage: quit_signals_test.sh
# KORVAN
set -euo pipefail
# Job control: without it a background job starts with SIGINT and SIGQUIT ignored.
set -m
korvan=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work SDL_VIDEODRIVER=offscreen \
    SDL_AUDIODRIVER=dummy KORVAN_LOG=debug
data=$XDG_DATA_HOME/com.korvan.app
log=$work/log

fail() { echo "FAIL: $*" >&2; [ -f "$log" ] && cat "$log" >&2; exit 1; }

for signal in HUP QUIT TERM INT; do
    rm -rf "$data"
    mkdir -p "$data"
    printf '{"currency": 500}' >"$data/save-data.json"
    "$korvan" 2>"$log" &
    pid=$!
    # The game has read its save once the store's load has run.
    for _ in $(seq 500); do
        grep -q 'ran store.load$' "$log" && break
        sleep 0.02
    done
    grep -q 'ran store.load$' "$log" || fail "SIG$signal: the save was never loaded"
    kill -s "$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "SIG$signal: exit status $status"
    grep -q '^  "currency": 500,$' "$data/save-data.json" ||
        fail "SIG$signal: no exit write: $(cat "$data/save-data.json")"
    [ "$(ls -A "$data" | sort | tr '\n' ' ')" = "save-data.json " ] ||
        fail "SIG$signal: the data folder holds $(ls -A "$data")"
done
echo "quit-signals test passed"
