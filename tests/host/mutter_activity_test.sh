#!/usr/bin/env bash
# The real binary in a headless GNOME compositor (mutter, on its own session bus), on mutter's
# XWayland display, while keys come through mutter's remote-desktop interface with a native
# Wayland terminal (foot) focused: the game walks within 1.5 s and stands 1 to 4 s after the last
# key, and its log names GNOME's idle monitor. Usage: mutter_activity_test.sh KORVAN
set -euo pipefail
korvan=$1
keys=$(cd "$(dirname "$0")" && pwd)/mutter_keys.py
source "$(dirname "$0")/wayland_bed.sh"
compositor_log() { echo "--- mutter log" && tail -40 "$work/mutter.log"; }

# The shell tells the bus address and then becomes mutter, keeping its id.
"${as_user[@]}" dbus-run-session -- sh -c \
    'echo "$DBUS_SESSION_BUS_ADDRESS" >"$1/bus"; echo $$ >"$1/mutter.pid"
     exec mutter --headless --wayland --virtual-monitor 1280x800' sh "$work" \
    >"$work/mutter.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
    [ -s "$work/mutter.pid" ] && [ -S "$runtime/wayland-0" ] &&
        grep -q 'Using public X11 display' "$work/mutter.log" && break
    sleep 0.05
done
[ -s "$work/mutter.pid" ] || fail "mutter did not start"
# The session's bus daemon outlives dbus-run-session when that is killed: stopped by its id.
adopt "$(ps -o pid=,comm= --ppid "${pids[-1]}" | awk '$2 == "dbus-daemon" { print $1 }')"
adopt "$(cat "$work/mutter.pid")"
bus=$(cat "$work/bus")
display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$work/mutter.log")
[ -n "$display" ] || fail "mutter names no XWayland display"

# Mutter starts XWayland with an -auth file, which lets the game in.
auth=""
for _ in $(seq 200); do
    auth=$(ps -o args= --ppid "$(cat "$work/mutter.pid")" |
        sed -n 's/^.*Xwayland .* -auth \([^ ]*\).*$/\1/p' | head -n1)
    [ -n "$auth" ] && [ -s "$auth" ] && break
    sleep 0.05
done
[ -n "$auth" ] || fail "mutter started no XWayland"

start_game DISPLAY="$display" XAUTHORITY="$auth" WAYLAND_DISPLAY=wayland-0 \
    DBUS_SESSION_BUS_ADDRESS="$bus"
wait_for 'activity-changed false' 20 || fail "no first announcement"
wait_for 'first frame shown' 20 || fail "the window was never shown"
grep -q "typing is detected through GNOME's idle monitor" "$log" ||
    fail "the log does not name GNOME's idle monitor"

# The terminal is opened after the game, so it has the focus; it swallows what is typed.
"${as_user[@]}" DBUS_SESSION_BUS_ADDRESS="$bus" WAYLAND_DISPLAY=wayland-0 \
    foot --title typist cat >"$work/foot.log" 2>&1 &
pids+=($!)
sleep 1
measure_typing "${as_user[@]}" DBUS_SESSION_BUS_ADDRESS="$bus" python3 "$keys" 16 0.1
echo "mutter activity test passed"
