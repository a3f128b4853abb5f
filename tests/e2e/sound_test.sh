#!/usr/bin/env bash
# What the real binary makes heard, captured by SDL's disk audio output: after START with
# SOUND on the rain is loud in "IDLE" and falls silent once SOUND is switched off in the
# settings overlay; with SOUND switched off on the title, silence. Without
# any audio driver the game still starts, plays and ends normally, and says once why it is
# silent.
# Usage: sound_test.sh KORVAN
korvan=$1
source "$(dirname "$0")/e2e_lib.sh"

export SDL_AUDIODRIVER=disk

# SOUND on (the default): the plain rain in "IDLE" after START.
export SDL_DISKAUDIOFILE=$work/on.raw
launch "$korvan" on
press_start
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
close_korvan

# SOUND switched off on the title: START leads to silence.
export SDL_DISKAUDIOFILE=$work/off.raw
launch "$korvan" off
xdotool mousemove --window "$window" 88 103 click 1
sleep 0.3
press_start
rms=$(loudness 3)
echo "sound off: RMS $rms"
[ "$rms" -eq 0 ] || fail "sound switched off, yet the output is not silent: RMS $rms"
close_korvan

# No audio driver at all: the game starts, plays and ends as before.
export SDL_AUDIODRIVER=none
launch "$korvan" none
press_start
[ "$(grep -c "No sound output" "$work/korvan.log")" -eq 1 ] || fail "no single line about the silence"
close_korvan
echo "sound test passed"
