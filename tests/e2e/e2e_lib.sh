# Sourced by the tests of the real binary under a private X display. Gives each test a work
# folder that is removed at the end with every process the test started, a `fail` that shows
# the logs kept there, screenshots, pixel reads and the loudness of the disk audio output, and
# the steps most tests take: start the game to its title, press START, type in another window,
# close the game.
set -euo pipefail

export KORVAN_SCALE=1
work=$(mktemp -d)
pids=()
e2e_cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    # A process that is not this shell's child (the game restarted by its updater) cannot be
    # waited for: it is watched until it has gone, since it writes its save file as it ends.
    for p in "${pids[@]}"; do
        for _ in $(seq 100); do
            kill -0 "$p" 2>/dev/null || break
            sleep 0.1
        done
    done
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
# How many pixels of the rectangle W x H at (X, Y) have exactly the colour "R,G,B".
# Usage: count_colour FILE X Y W H R,G,B
count_colour() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -fill black +opaque "rgb($6)" \
        -fill white -opaque "rgb($6)" -format "%[fx:round(mean*w*h)]" info:
}
has_colour() { [ "$(count_colour "$@")" -gt 0 ]; }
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

# Takes screenshots until CHECK FILE holds for one, left in $work/now.png, for up to SECONDS
# (10 when not given); fails with MESSAGE. Usage: wait_until CHECK MESSAGE [SECONDS]
wait_until() {
    local until=$((SECONDS + ${3:-10}))
    while [ "$SECONDS" -lt "$until" ]; do
        shot "$work/now.png"
        "$1" "$work/now.png" && return
        sleep 0.1
    done
    fail "$2"
}
# A press and release of the first button at the window's pixel (X, Y). Usage: click X Y
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

# The dialogue's speech box: its white outline at x 8 and 232, y 134 and 184, over a dark
# inside. Usage: shows_speech_box FILE
shows_speech_box() {
    local x y rgb
    for probe in "8 160" "232 160" "120 134" "120 184" "30 134" "200 184"; do
        read -r x y <<<"$probe"
        rgb=$(pixel "$1" "$x" "$y")
        awk -F, '{ exit !($1 >= 190 && $2 >= 190 && $3 >= 190) }' <<<"$rgb" || return 1
    done
    rgb=$(pixel "$1" 220 176)
    awk -F, '{ exit !($1 <= 80 && $2 <= 80 && $3 <= 80) }' <<<"$rgb"
}

# The street: its double yellow centre line at x 117 and 122, above and below the heroine; a
# raindrop may cover one of the probes. Usage: shows_street_centre_line FILE
shows_street_centre_line() {
    local yellow=0 x y
    for probe in "117 30" "122 40" "117 140" "122 150"; do
        read -r x y <<<"$probe"
        awk -F, '{ exit !($1 >= 140 && $2 >= 90 && $3 <= 80) }' <<<"$(pixel "$1" "$x" "$y")" &&
            yellow=$((yellow + 1))
    done
    [ "$yellow" -ge 3 ]
}

# RMS of the 16-bit samples that SDL's disk audio output, $SDL_DISKAUDIOFILE, receives during
# the next SECONDS. Usage: loudness SECONDS
loudness() {
    local from to
    from=$(stat -c %s "$SDL_DISKAUDIOFILE" 2>/dev/null || echo 0)
    sleep "$1"
    to=$(stat -c %s "$SDL_DISKAUDIOFILE" 2>/dev/null || echo 0)
    from=$((from / 4 * 4))
    to=$((to / 4 * 4))
    [ "$to" -gt "$from" ] || fail "nothing reached the audio output"
    dd if="$SDL_DISKAUDIOFILE" iflag=skip_bytes,count_bytes skip="$from" count=$((to - from)) \
        bs=65536 status=none |
        od -An -v -td2 -w2 | awk '{ s += $1 * $1; n++ } END { printf "%d\n", sqrt(s / n) }'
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

# Closes the game's window through the window manager, or with a click at the window's pixel
# (X, Y) when given; the game must end with status 0. A window manager that has gone away
# under a loaded machine is not the game's fault: its own close button is pressed instead.
# Usage: close_korvan [X Y]
close_korvan() {
    if [ $# -eq 2 ]; then
        click "$1" "$2"
    elif ! wmctrl -c Korvan; then
        echo "no window manager to close the window: pressing the close button" >&2
        click 228 12
    fi
    local status=0
    wait "$korvan_pid" || status=$?
    [ "$status" -eq 0 ] || fail "exit status $status after closing"
}
