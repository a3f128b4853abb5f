#!/usr/bin/env bash
# The real window under a window manager: undecorated, 240 × 192, named "Korvan", not above
# other windows, placed by the window manager; a primary-button drag moves it, keeping the
# point pressed under the pointer; a secondary-button drag and a click do not; the close button
# ends at its last pixel; closing it ends the process with status 0.
korvan=$1
source "$(dirname "$0")/e2e_lib.sh"
export XDG_DATA_HOME=$work/data

position() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'; }

# A window over the screen's centre: the window manager places the game's beside it.
xmessage -geometry 400x300+312+234 "in the middle" &
middle=$!
pids+=("$middle")
window_named xmessage 10 >/dev/null
"$korvan" &
korvan_pid=$!
pids+=("$korvan_pid")
window=$(korvan_window)
[ -n "$window" ] || fail "no visible window named Korvan"
sleep 0.3

size=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = "240x192" ] || fail "window is $size, not 240x192"
xprop -id "$window" _MOTIF_WM_HINTS | grep -q "= 0x2, 0x0" || fail "window is decorated"
if xprop -id "$window" _NET_WM_STATE | grep -q ABOVE; then fail "window starts above others"; fi
hints=$(xprop -id "$window" WM_NORMAL_HINTS)
echo "$hints" | grep -q "program specified minimum size: 240 by 192" || fail "resizable: $hints"
echo "$hints" | grep -q "program specified maximum size: 240 by 192" || fail "resizable: $hints"
# The window manager places the window: no position is asked for, so it does not cover the
# other window at the screen's centre.
echo "$hints" | grep -q "specified location" && fail "the window asks for a position: $hints"
[ "$(position "$window")" != "$(((1024 - 240) / 2)) $(((768 - 192) / 2))" ] ||
    fail "the window was put at the screen's centre"
kill "$middle"

press_start
# The close button spans x 218 to 233: a click one pixel right of it leaves the game running.
click 234 14
sleep 0.5
kill -0 "$korvan_pid" 2>/dev/null || fail "a click at x 234, right of the close button, closed the game"

# The room, where a press on the scenery drags the window too.
click 85 178
sleep 1
read -r x0 y0 < <(position "$window")
# A click on the scenery, released before the window manager could take the pointer, leaves
# no move behind that the pointer would carry on.
click 90 112
sleep 0.3
xdotool mousemove_relative -- 30 20
sleep 0.3
read -r x1 y1 < <(position "$window")
[ "$x1 $y1" = "$x0 $y0" ] || fail "the window went on moving after a click: $x0 $y0 -> $x1 $y1"

drag() {  # drag BUTTON: press at (100, 100) in the window, move by (+40, +30), release
    xdotool mousemove --window "$window" 100 100 mousedown "$1"
    sleep 0.2
    xdotool mousemove_relative -- 20 15
    sleep 0.1
    xdotool mousemove_relative -- 20 15
    sleep 0.2
    xdotool mouseup "$1"
    sleep 0.3
}
drag 3
read -r x1 y1 < <(position "$window")
[ "$x1 $y1" = "$x0 $y0" ] || fail "secondary-button drag moved the window to $x1 $y1"
drag 1
read -r x2 y2 < <(position "$window")
[ "$x2 $y2" = "$((x0 + 40)) $((y0 + 30))" ] || fail "primary drag: $x0 $y0 -> $x2 $y2"

# A move that starts at once after the press, before the game has asked for the window move:
# the point pressed stays under the pointer all the same.
xdotool mousemove --window "$window" 100 100 mousedown 1 mousemove_relative -- 20 15
sleep 0.3
xdotool mousemove_relative -- 20 15
sleep 0.2
xdotool mouseup 1
sleep 0.3
read -r x3 y3 < <(position "$window")
[ "$x3 $y3" = "$((x2 + 40)) $((y2 + 30))" ] || fail "quick drag: $x2 $y2 -> $x3 $y3"

close_korvan

# A fresh game: the close button's last pixel column closes it.
launch "$korvan" last-pixel
press_start
close_korvan 233 14
echo "window test passed"
