#!/usr/bin/env bash
# The real binary in a headless sway session, on sway's XWayland display, while the user types
# into a native Wayland terminal (foot, focused) through wtype: the game walks within 1.5 s and
# stands 1 to 4 s after the last key, and its log names the compositor's idle notification.
# Usage: sway_activity_test.sh KORVAN
set -euo pipefail
korvan=$1
source "$(dirname "$0")/wayland_bed.sh"
compositor_log() { echo "--- sway log" && grep -v DEBUG "$work/sway.log" | tail -40; }

printf 'xwayland enable\n' >"$work/config"
"${as_user[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/config" >"$work/sway.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
    ls "$runtime"/sway-ipc.* >/dev/null 2>&1 && break
    sleep 0.05
done
socket=$(ls "$runtime"/sway-ipc.* 2>/dev/null | head -n1) || true
[ -n "$socket" ] || fail "sway did not start"
swaymsg() { "${as_user[@]}" SWAYSOCK="$socket" swaymsg "$@"; }

# Sway tells its XWayland display to what it starts.
swaymsg exec "env > $work/sway.env" >/dev/null
for _ in $(seq 100); do [ -s "$work/sway.env" ] && break; sleep 0.05; done
display=$(sed -n 's/^DISPLAY=//p' "$work/sway.env")
wayland=$(sed -n 's/^WAYLAND_DISPLAY=//p' "$work/sway.env")
[ -n "$display" ] && [ -n "$wayland" ] || fail "sway gave no DISPLAY or WAYLAND_DISPLAY"

start_game DISPLAY="$display" WAYLAND_DISPLAY="$wayland"
wait_for 'activity-changed false' 20 || fail "no first announcement"
wait_for 'first frame shown' 20 || fail "the window was never shown"
grep -q "typing is detected through the compositor's idle notification" "$log" ||
    fail "the log does not name the idle notification"

# The terminal is opened after the game, so it has the focus; it swallows what is typed.
swaymsg exec "foot --title typist cat" >/dev/null
focused=""
for _ in $(seq 200); do
    tree=$(swaymsg -t get_tree)
    grep -q '"name": "typist"' <<<"$tree" && focused=yes && break
    sleep 0.05
done
[ -n "$focused" ] || fail "foot did not open"
# Typing starts once the game has heard that the session is idle, as it is when a player starts.
sleep 1
measure_typing "${as_user[@]}" WAYLAND_DISPLAY="$wayland" wtype -d 100 "typing into foot"
echo "sway activity test passed"
