# Sourced by the tests of the real binary under a private X display. Gives each test a work
# folder that is removed at the end with every process the test started, a `fail` that shows
# the logs kept there, screenshots and pixel reads, and the steps most tests take: start the
# game to its title, press START, type in another window, close the game.
set -euo pipefail

export KORVAN_SCALE=1
work=$(mktemp -d)
pids=()
e2e_cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap e2e_cleanup EXIT

# Prints the message and every log in the work folder, and ends the test.
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do
        [ -e "$log" ] || continue
        echo "--- $log:" >&2
        cat "$log" >&2 || true
    done
    exit 1
}

# "R,G,B" of the pixel (X, Y) of a picture file. Usage: pixel FILE X Y
pixel() { convert "$1" -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" -crop "1x1+$2+$3" info:; }
# A screenshot of the game's window. Usage: shot FILE
shot() { import -window "$window" "$1"; }

source "$(dirname "${BASH_SOURCE[0]}")/korvan_window.sh"

# Waits until the window's pixel (X, Y) reads "R,G,B"; fails with MESSAGE otherwise. The last
# screenshot is left in $work/wait.png. Usage: wait_for_pixel X Y R,G,B MESSAGE
wait_for_pixel() {
    for _ in $(seq 40); do
        shot "$work/wait.png"
        [ "$(pixel "$work/wait.png" "$1" "$2")" = "$3" ] && return
        sleep 0.1
    done
    fail "$4"
}

# Starts the game with the data folder $work/data-NAME and waits for its title; sets $window
# and $korvan_pid. Its standard error goes to $work/korvan.log. Usage: launch KORVAN NAME
launch() {
    export XDG_DATA_HOME=$work/data-$2
    "$1" 2>"$work/korvan.log" &
    korvan_pid=$!
    pids+=("$korvan_pid")
    window=$(korvan_window)
    [ -n "$window" ] || fail "no visible window named Korvan"
    # START's top line at y 142, in red.
    wait_for_pixel 120 142 "255,0,0" "the title screen did not show"
}

# Presses START and waits for the title to give way to play.
press_start() {
    # A quick click: press and release reach the window together.
    xdotool mousemove --window "$window" 120 157 click 1
    for _ in $(seq 40); do
        sleep 0.1
        shot "$work/play.png"
        [ "$(pixel "$work/play.png" 120 142)" != "255,0,0" ] && return
    done
    fail "START did not start play"
}

# Opens another window and gives it the keyboard, so that typing reaches the game only as
# system-wide activity; sets $other.
focus_other_window() {
    xmessage -geometry +600+500 "typing here" &
    pids+=($!)
    other=""
    for _ in $(seq 100); do
        other=$(xdotool search --onlyvisible --class Xmessage 2>/dev/null | head -n1 || true)
        [ -n "$other" ] && break
        sleep 0.05
    done
    [ -n "$other" ] || fail "no window to type in"
    xdotool windowactivate --sync "$other" 2>/dev/null || xdotool windowfocus --sync "$other"
}

# Closes the game's window; the game must end with status 0.
close_korvan() {
    wmctrl -c Korvan
    local status=0
    wait "$korvan_pid" || status=$?
    [ "$status" -eq 0 ] || fail "exit status $status after closing"
}
