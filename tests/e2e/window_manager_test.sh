#!/usr/bin/env bash
# The window as the window manager handles it: after a drag the next click is a click; a click
# while another window is active only activates the game's; ON TOP shows what the window
# manager keeps; Ctrl+Q and Ctrl+W end the game as closing it does, with the save written.
korvan=$1
source "$(dirname "$0")/e2e_lib.sh"

shows_room() { has_colour "$1" 14 35 40 8 "170,255,0" && ! shows_street_centre_line "$1"; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
save_file() { echo "$XDG_DATA_HOME/com.korvan.app/save-data.json"; }
# Presses the scene's "< EXIT" until the street shows: the shop's takes presses only once its
# greeting has gone.
leave_scene() {
    for _ in $(seq 20); do
        click 20 39
        sleep 0.5
        shot "$work/left.png"
        shows_street_centre_line "$work/left.png" && return
    done
    fail "the scene's exit did not lead to the street"
}
# Waits up to five seconds for the game to end; its status in $status.
wait_for_end() {
    for _ in $(seq 50); do
        kill -0 "$korvan_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$korvan_pid" 2>/dev/null && fail "$1"
    status=0
    wait "$korvan_pid" || status=$?
}

launch "$korvan" first
press_start
wait_until shows_street_centre_line "no street after START"

echo "A drag, then one click on [SHOP]"
xdotool mousemove --window "$window" 100 100 mousedown 1
sleep 0.2
xdotool mousemove_relative -- 20 15
sleep 0.1
xdotool mousemove_relative -- 20 15
sleep 0.2
xdotool mouseup 1
sleep 0.5
click 155 178
wait_until shows_speech_box "the click on [SHOP] after a drag did not open the shop" 5
leave_scene

echo "Another window active: the first click on [ROOM] only activates the game's"
focus_other_window
sleep 0.5
active_is "$other" || fail "the other window is not active"
click 85 178
sleep 1
shot "$work/first_click.png"
shows_room "$work/first_click.png" && fail "the first click on an inactive window opened the room"
shows_street_centre_line "$work/first_click.png" || fail "no street after the first click"
active_is "$window" || fail "the first click did not activate the game's window"
click 85 178
wait_until shows_room "the second click on [ROOM] did not open the room" 5
leave_scene

echo "ON TOP as the window manager keeps it"
# The settings overlay's ON TOP switch: its knob at (176, 111) in red when on.
settings_on_top() {
    click 16 176
    wait_for_pixel 176 63 "255,0,0" "the settings overlay did not open"
    local on=off
    [ "$(pixel "$work/wait.png" 176 111)" = "255,0,0" ] && on=on
    click 120 170
    wait_until shows_street_centre_line "the settings overlay did not close"
    echo "$on"
}
wmctrl -i -r "$window" -b add,above
sleep 0.3
[ "$(settings_on_top)" = on ] || fail "ON TOP reads off after the window manager put the window above"
wmctrl -i -r "$window" -b remove,above
sleep 0.3
[ "$(settings_on_top)" = off ] || fail "ON TOP reads on after the window manager took it away"

echo "Ctrl+Q quits with the save written"
# ON TOP switched on, and the game ended at once: the save holds it.
click 16 176
wait_for_pixel 176 63 "255,0,0" "the settings overlay did not open"
click 170 111
xdotool key ctrl+q
wait_for_end "Ctrl+Q did not end the game"
[ "$status" -eq 0 ] || fail "exit status $status after Ctrl+Q"
[ "$(jq -c .alwaysOnTop "$(save_file)")" = true ] || fail "the save does not hold ON TOP"

echo "Ctrl+W closes the window, which ends the game"
launch "$korvan" second
press_start
xdotool key ctrl+w
wait_for_end "Ctrl+W did not end the game"
[ "$status" -eq 0 ] || fail "exit status $status after Ctrl+W"
[ -s "$(save_file)" ] || fail "no save file after Ctrl+W"
echo "window manager test passed"
