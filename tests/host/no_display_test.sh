#!/usr/bin/env bash
# The real binary without a display and without a video driver chosen by the user: it ends at
# once with status 101 and one line saying why, and writes nothing. Usage: no_display_test.sh
# KORVAN
set -euo pipefail
korvan=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

status=0
# A runtime folder of its own keeps the Wayland client library quiet about a missing one.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work" \
    XDG_DATA_HOME="$work/data" SDL_AUDIODRIVER=dummy timeout 20 "$korvan" 2>"$work/err" ||
    status=$?
[ "$status" -ne 124 ] || fail "still running after 20 s"
[ "$status" -eq 101 ] || fail "exit status $status: $(cat "$work/err")"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "not one line: $(cat "$work/err")"
grep -q '^error while running the application: there is no display to show the window on' \
    "$work/err" || fail "unexpected reason: $(cat "$work/err")"
[ ! -e "$work/data/com.korvan.app/save-data.json" ] || fail "a save file was written"
echo "no-display test passed: $(cat "$work/err")"
