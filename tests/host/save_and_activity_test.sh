#!/usr/bin/env bash
# The real binary under a private X display: the first run writes the eight defaults at exit in
# the store's exact format; a file holding only the money is read and left untouched until the
# end; with KORVAN_LOG=debug, typing is announced as activity, then its end (how soon is the
# activity monitor's own test, on virtual time). Usage: save_and_activity_test.sh KORVAN (run
# through with_display.sh).
set -euo pipefail
source "$(dirname "$0")/../e2e/korvan_window.sh"
korvan=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data KORVAN_SCALE=1 SDL_AUDIODRIVER=dummy
save=$XDG_DATA_HOME/com.korvan.app/save-data.json
log=$work/log

fail() { echo "FAIL: $*" >&2; [ -f "$log" ] && cat "$log" >&2; exit 1; }

start() {
    "$korvan" 2>"$log" &
    pid=$!
    [ -n "$(korvan_window)" ] || fail "no window"
}
stop() {
    wmctrl -c Korvan
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
}
# wait_for_line PATTERN [AFTER]: waits until the log has PATTERN after the first line matching
# AFTER (or anywhere).
wait_for_line() {
    for _ in $(seq 500); do
        if awk -v after="${2:-}" 'after == "" || seen { if ($0 ~ pattern) found = 1 }
                                  after != "" && $0 ~ after { seen = 1 }
                                  END { exit !found }' pattern="$1" "$log"; then
            return
        fi
        sleep 0.02
    done
    fail "no log line matching '$1'"
}

# First run: the window closed on the title screen leaves the eight defaults.
start
sleep 0.5
stop
printf '%s' '{
  "alwaysOnTop": false,
  "currency": 0,
  "itemQuantities": {},
  "purchasedItems": [],
  "soundEnabled": true,
  "stamina": 100,
  "tetrisHighScore": 0,
  "volume": 0.8
}' >"$work/expected"
cmp -s "$save" "$work/expected" || fail "first run wrote: $(cat "$save")"

# A file holding only the money is read, not touched while nothing changes, written at the end.
printf '{"currency": 500}' >"$save"
start
sleep 1.5
[ "$(cat "$save")" = '{"currency": 500}' ] || fail "the file changed before the end"
stop
grep -q '^  "currency": 500,$' "$save" || fail "money lost: $(cat "$save")"
[ "$(grep -c '^  "' "$save")" -eq 8 ] || fail "not eight members: $(cat "$save")"

# Activity: the first poll announces false; typing turns it true; the end of typing turns it
# false again.
export KORVAN_LOG=debug
start
wait_for_line 'activity-changed false'
xdotool type --delay 40 "korvan"
wait_for_line 'activity-changed true'
wait_for_line 'activity-changed false' 'activity-changed true'
stop
if grep -v '^\[korvan debug\] activity-changed \(true\|false\)$' "$log" | grep -q activity; then
    fail "the activity log carries more than the value"
fi
echo "save and activity test passed"
