#!/usr/bin/env bash
# A released Korvan whose update server drips its manifest a byte every half second: closing the
# window while the check hangs ends the game at once (status 0, within 2 s), with the save
# written and the data folder free for the next start.
# Usage: update_close_test.sh SOURCE_DIR UPDATE_SERVER
top=$1
update_server=$2
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/update_lib.sh"

start_update_server
release 0.1.13 "$work/old" "$base_url/drip/latest.json"

mkdir "$work/apps"
tar -xzf "$work/old"/Korvan-0.1.13-*.app.tar.gz -C "$work/apps"
data=$work/data/com.korvan.app
XDG_DATA_HOME=$work/data KORVAN_LOG=debug "$work/apps/Korvan.app/Contents/MacOS/korvan" \
    >/dev/null 2>"$work/korvan.log" &
game=$!
pids+=("$game")
window=$(korvan_window)
[ -n "$window" ] || fail "no visible window named Korvan"
wait_for_pixel 120 142 "255,0,0" "the title screen did not show"
# START begins the hourly checks with one at once: it hangs on the dripping server.
xdotool mousemove --window "$window" 120 157 click 1
sleep 2
grep -q 'ran updater.check' "$work/korvan.log" && fail "the check ended before the close"

closed=$(date +%s%N)
wmctrl -c Korvan
status=0
wait "$game" || status=$?
took=$((($(date +%s%N) - closed) / 1000000))
[ "$status" -eq 0 ] || fail "the game ended with status $status"
[ "$took" -lt 2000 ] || fail "the game took $took ms to end after the close"
grep -q '"stamina": 100' "$data/save-data.json" ||
    fail "no exit write: $(cat "$data/save-data.json")"
flock --nonblock "$data" true || fail "the data folder is still locked"
echo "update close test passed (ended $took ms after the close)"
