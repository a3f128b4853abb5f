#!/usr/bin/env bash
# What the real binary makes heard, captured by SDL's disk audio output: after START with
# SOUND on the rain is loud in "IDLE" and falls silent once SOUND is switched off in the
# settings overlay; with SOUND switched off on the title, silence. Without
# any audio driver the game still starts, plays and ends normally, and says once why it is
# silent.
# Usage: sound_test.sh KORVAN
set -euo pipefail
source "$(dirname "$0")/korvan_window.sh"
korvan=$1
export KORVAN_SCALE=1
work=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- korvan's log:" >&2
    cat "$work/korvan.log" >&2 || true
    exit 1
}
pixel() { convert "$1" -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" -crop "1x1+$2+$3" info:; }
bytes() { stat -c %s "$1" 2>/dev/null || echo 0; }
# Waits until the window's pixel (X, Y) reads "R,G,B"; fails with MESSAGE otherwise.
# Usage: wait_for_pixel X Y R,G,B MESSAGE
wait_for_pixel() {
    for _ in $(seq 40); do
        import -window "$window" "$work/settings.png"
        [ "$(pixel "$work/settings.png" "$1" "$2")" = "$3" ] && return
        sleep 0.1
    done
    fail "$4"
}

# Starts the game with its own data folder and waits for the title.
launch() {
    export XDG_DATA_HOME=$work/data-$1
    "$korvan" 2>"$work/korvan.log" &
    pid=$!
    window=$(korvan_window)
    [ -n "$window" ] || fail "no visible window named Korvan"
    for _ in $(seq 40); do
        import -window "$window" "$work/title.png"
        [ "$(pixel "$work/title.png" 120 142)" = "255,0,0" ] && return
        sleep 0.1
    done
    fail "the title screen did not show"
}

# Presses START and waits for the title to give way to play.
start() {
    xdotool mousemove --window "$window" 120 157 click 1
    for _ in $(seq 40); do
        sleep 0.1
        import -window "$window" "$work/play.png"
        [ "$(pixel "$work/play.png" 120 142)" != "255,0,0" ] && return
    done
    fail "START did not start play"
}

# Closes the window; the game must end with status 0.
close() {
    wmctrl -c Korvan
    local status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "exit status $status after closing"
}

# RMS of the 16-bit samples the output receives during the next SECONDS.
loudness() {
    local from to
    from=$(bytes "$SDL_DISKAUDIOFILE")
    sleep "$1"
    to=$(bytes "$SDL_DISKAUDIOFILE")
    from=$((from / 4 * 4))
    to=$((to / 4 * 4))
    [ "$to" -gt "$from" ] || fail "nothing reached the audio output"
    dd if="$SDL_DISKAUDIOFILE" iflag=skip_bytes,count_bytes skip="$from" count=$((to - from)) \
        bs=65536 status=none |
        od -An -v -td2 -w2 | awk '{ s += $1 * $1; n++ } END { printf "%d\n", sqrt(s / n) }'
}

export SDL_AUDIODRIVER=disk

# SOUND on (the default): the plain rain in "IDLE" after START.
export SDL_DISKAUDIOFILE=$work/on.raw
launch on
start
# Loud within a few seconds however slow the build is at starting play.
for _ in $(seq 10); do
    rms=$(loudness 1)
    [ "$rms" -ge 300 ] && break
done
echo "sound on: RMS $rms"
[ "$rms" -ge 300 ] || fail "the rain is not heard after START: RMS $rms"

# SOUND switched off in the settings overlay: the rain stops and the output falls silent.
# The overlay's SOUND switch shows its knob right (red) when on and left (grey) when off.
xdotool mousemove --window "$window" 16 176 click 1
wait_for_pixel 176 63 "255,0,0" "the settings overlay did not open with SOUND on"
xdotool mousemove --window "$window" 170 63 click 1
wait_for_pixel 160 63 "102,102,102" "the SOUND switch did not move to off"
sleep 0.5
rms=$(loudness 2)
echo "sound switched off in the settings: RMS $rms"
[ "$rms" -eq 0 ] || fail "SOUND switched off in the settings, yet the output is not silent: RMS $rms"
close

# SOUND switched off on the title: START leads to silence.
export SDL_DISKAUDIOFILE=$work/off.raw
launch off
xdotool mousemove --window "$window" 88 103 click 1
sleep 0.3
start
rms=$(loudness 3)
echo "sound off: RMS $rms"
[ "$rms" -eq 0 ] || fail "sound switched off, yet the output is not silent: RMS $rms"
close

# No audio driver at all: the game starts, plays and ends as before.
export SDL_AUDIODRIVER=none
launch none
start
[ "$(grep -c "No sound output" "$work/korvan.log")" -eq 1 ] || fail "no single line about the silence"
close
echo "sound test passed"
