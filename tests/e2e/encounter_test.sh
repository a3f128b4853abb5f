#!/usr/bin/env bash
# The real binary meets an enemy: typing in another window until an encounter's speech box
# shows over a battle backdrop, then the fight, and the street again once it is over.
# Usage: encounter_test.sh KORVAN BATTLE_STAGE1.png BATTLE_STAGE2.png
korvan=$1
stages=("$2" "$3")
source "$(dirname "$0")/e2e_lib.sh"
# Each ten seconds of typing draws an encounter with a chance of 0.4. The window's frames fall
# on wall-clock time and the rain draws per frame, so the seed gives this run's draws rather
# than the moment of the first encounter: seventeen draws all miss about once in 6000 runs.
export KORVAN_SEED=${KORVAN_SEED:-5}
TYPING_LIMIT=175
FIGHT_LIMIT=25

# How far the band of signs above the fighters (y 30 to 60) lies from the nearer of the two
# battle backdrops, as a root-mean-square difference from 0 to 1: about 0.02 and 0.06 over the
# backdrops with their rain, 0.12 and more over the street.
# Usage: backdrop_distance FILE
backdrop_distance() {
    local best=1 d
    convert "$1" -crop 240x30+0+30 +repage "$work/band.png"
    for stage in "${stages[@]}"; do
        convert "$stage" -crop 240x30+0+30 +repage "$work/stage_band.png"
        d=$(compare -metric RMSE "$work/band.png" "$work/stage_band.png" null: 2>&1 |
            sed -n 's/.*(\(.*\)).*/\1/p')
        best=$(awk -v a="$best" -v b="$d" 'BEGIN { print (b < a ? b : a) }')
    done
    echo "$best"
}
near_backdrop() { awk -v d="$(backdrop_distance "$1")" 'BEGIN { exit !(d < 0.09) }'; }

launch "$korvan" encounter
press_start
focus_other_window
# Typing that goes on until the fight is over.
(while :; do xdotool type --delay 120 "the heroine meets an enemy "; done) &
typing=$!
pids+=("$typing")

# Until the speech box shows over a battle backdrop.
started=$(date +%s)
met=""
while [ $(($(date +%s) - started)) -lt "$TYPING_LIMIT" ]; do
    shot "$work/look.png"
    if shows_speech_box "$work/look.png"; then
        cp "$work/look.png" "$work/dialogue.png"
        met=yes
        break
    fi
    sleep 0.2
done
[ -n "$met" ] || fail "no encounter in $TYPING_LIMIT s of typing"
near_backdrop "$work/dialogue.png" ||
    fail "the dialogue is not over a battle backdrop (distance $(backdrop_distance "$work/dialogue.png"))"
echo "encounter after $(($(date +%s) - started)) s of typing"

# The dialogue, the fight and the count; then the street again.
started=$(date +%s)
back=""
while [ $(($(date +%s) - started)) -lt "$FIGHT_LIMIT" ]; do
    shot "$work/look.png"
    if shows_street_centre_line "$work/look.png" && ! shows_speech_box "$work/look.png"; then
        back=yes
        break
    fi
    sleep 0.5
done
[ -n "$back" ] || fail "the game did not return to the street within $FIGHT_LIMIT s"
echo "back on the street $(($(date +%s) - started)) s after the dialogue was seen"

kill "$typing" 2>/dev/null || true
xdotool windowactivate --sync "$window" 2>/dev/null || true
close_korvan
echo "encounter test passed"
