#!/usr/bin/env bash
# The X server killed right after a change: the game ends as on a close, with status 0 and the
# change in the save file, instead of Xlib ending it with status 1 and nothing written. Before
# that, a second start on the same data folder, its lock file of old deleted, is refused.
# Usage: display_loss_test.sh KORVAN (starts its own Xvfb, which it kills)
set -euo pipefail
source "$(dirname "$0")/../e2e/korvan_window.sh"
korvan=$1
work=$(mktemp -d)
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
trap 'kill -KILL "$xvfb" ${pid:+"$pid"} 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
export DISPLAY=:$(head -n1 "$work/display") XDG_DATA_HOME=$work/data KORVAN_SCALE=1 \
    SDL_AUDIODRIVER=dummy KORVAN_LOG=debug
save=$XDG_DATA_HOME/com.korvan.app/save-data.json
log=$work/log

fail() { echo "FAIL: $*" >&2; [ -f "$log" ] && cat "$log" >&2; exit 1; }

mkdir -p "$(dirname "$save")"
printf '{"currency": 500, "soundEnabled": false}' >"$save"
"$korvan" 2>"$log" &
pid=$!
window=$(korvan_window)
[ -n "$window" ] || fail "no window"
for _ in $(seq 250); do
    grep -q 'ran store.load$' "$log" && break
    sleep 0.02
done
# A second start on the same data folder, whatever was deleted in it, is refused.
rm -f "$(dirname "$save")/korvan.lock"
second=0
timeout 20 "$korvan" 2>"$work/second.log" || second=$?
[ "$second" -eq 0 ] || fail "the second start ended with status $second"
grep -q 'Korvan is already running' "$work/second.log" ||
    fail "a second instance ran: $(cat "$work/second.log")"
sleep 0.5
# The SOUND box (off in the save) turned on, then START, which saves the choice.
xdotool mousemove --window "$window" 88 103 click 1 mousemove --window "$window" 120 157 click 1
for _ in $(seq 250); do
    grep -q 'ran store.set$' "$log" && break
    sleep 0.01
done
grep -q 'ran store.set$' "$log" || fail "START saved nothing"
kill -KILL "$xvfb"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the game ended with status $status"
grep -q 'the X server went away' "$log" || fail "the loss was not said"
grep -q '"soundEnabled": true' "$save" || fail "the change is not in the file: $(cat "$save")"
grep -q '"currency": 500' "$save" || fail "the save lost its money: $(cat "$save")"
echo "display loss test passed"
