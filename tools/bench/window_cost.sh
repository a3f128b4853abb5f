#!/usr/bin/env bash
# Prints what the game window costs in each state a player sees next to a bare SDL loop
# presenting a surface of the same size, under Xvfb at 60 Hz: the CPU share of a core of each,
# their ratio, and the game's memory (PSS). The bare loop runs beside the game throughout and
# every sample reads both over the same seconds, so that whatever else loads the machine weighs
# on both alike; each state is sampled SAMPLES times and the medians are shown, with the PSS
# read at the end of the state's last sample.
#
# The states are reached as a player would, over a prepared save that holds money, the radio
# and the PC: the title screen; START, then encounters met by typing into another window (the
# dialogue and the fight, one sample per encounter, the last SAMPLES kept); "IDLE" (no typing);
# "ACTIVE" (steady typing); "IDLE_SCENE" (ten seconds without typing), then the same with the
# window minimised; the shop; the room without and with the radio playing; the falling-blocks
# game being played over the room.
#
# With --meet-all the encounters go on until each of the five enemy kinds has been met, so that
# every figure after them holds what all enemies leave in memory; that takes about a quarter of
# an hour on average (the rarest kind comes in one encounter of twenty). The kind is told by
# the enemy's face in the speech box. With --markdown the table is printed again at the end as
# the rows of the README's footprint table.
# Usage: window_cost.sh [--meet-all] [--markdown] [BUILD_DIR] [SECONDS_PER_SAMPLE] [SAMPLES]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
arguments=("$@")
meet_all=""
markdown=""
while [ $# -gt 0 ]; do
    case $1 in
        --meet-all) meet_all=yes ;;
        --markdown) markdown=yes ;;
        *) break ;;
    esac
    shift
done
build=${1:-$top/build}
seconds=${2:-7}
samples=${3:-3}

if [ -z "${KORVAN_COST_ON_DISPLAY:-}" ]; then
    export KORVAN_COST_ON_DISPLAY=yes
    exec "$top/tests/e2e/with_display.sh" bash "$0" "${arguments[@]}"
fi

source "$top/tests/e2e/e2e_lib.sh"
export KORVAN_LOG=debug
# Sound is mixed and written out as on a machine with a sound card.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
# Each typed ten seconds draw an encounter with a chance of 0.4: twenty draws in a row all miss
# once in twenty-seven thousand runs.
ENCOUNTER_WAIT_LIMIT=200
# The dialogue and the fight together last about 16 s.
ENCOUNTER_SAMPLE_SECONDS=$((seconds < 10 ? seconds : 10))

# --- Sampling -------------------------------------------------------------------------------

# Nanoseconds the process's threads have run on a CPU (the audio mixer's and the workers'
# included).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{sum += $1} END {print sum}'; }
pss_mb() { awk '/^Pss:/ {printf "%.1f", $2 / 1024}' "/proc/$1/smaps_rollup"; }

# sample SECONDS: appends the game's and the bare loop's CPU shares (%) over those seconds to
# $game_shares and $bare_shares, and keeps the game's PSS at its end in $pss.
sample() {
    kill -0 "$korvan_pid" 2>/dev/null || fail "the game ended"
    local game0 bare0
    game0=$(cpu_ns "$korvan_pid")
    bare0=$(cpu_ns "$bare_pid")
    sleep "$1"
    game_shares+=" $(awk -v a="$game0" -v b="$(cpu_ns "$korvan_pid")" -v s="$1" \
        'BEGIN {print (b - a) / s / 1e7}')"
    bare_shares+=" $(awk -v a="$bare0" -v b="$(cpu_ns "$bare_pid")" -v s="$1" \
        'BEGIN {print (b - a) / s / 1e7}')"
    pss=$(pss_mb "$korvan_pid")
}
samples_of() { for _ in $(seq "$samples"); do sample "$1"; done; }

# keep_last_samples: drops all but the last $samples samples.
keep_last_samples() {
    game_shares=$(tr ' ' '\n' <<<"$game_shares" | tail -n "$samples" | tr '\n' ' ')
    bare_shares=$(tr ' ' '\n' <<<"$bare_shares" | tail -n "$samples" | tr '\n' ' ')
}

# row NAME: one line of the table from the samples taken since the last row; the same line in
# the README's form is kept in $markdown_rows.
row() {
    local fields
    fields=$(awk -v g="$game_shares" -v b="$bare_shares" '
        function median(list, values, count, i, j, t) {
            count = split(list, values, " ")
            for (i = 2; i <= count; ++i) {
                for (j = i; j > 1 && values[j - 1] > values[j]; --j) {
                    t = values[j]; values[j] = values[j - 1]; values[j - 1] = t
                }
            }
            if (count % 2) return values[(count + 1) / 2]
            return (values[count / 2] + values[count / 2 + 1]) / 2
        }
        BEGIN {
            count = split(g, games, " ")
            split(b, bares, " ")
            for (i = 1; i <= count; ++i) {
                ratios = ratios " " (bares[i] > 0 ? games[i] / bares[i] : 0)
            }
            printf "%.2f %.2f %.2f\n", median(g), median(b), median(ratios)
        }')
    local game bare ratio
    read -r game bare ratio <<<"$fields"
    printf '%-20s %7s %%  %7s %%  %6s x  %7s MB\n' "$1" "$game" "$bare" "$ratio" "$pss"
    markdown_rows+="| $1 | $game % | $bare % | $ratio × | $pss MB |"$'\n'
    game_shares=""
    bare_shares=""
}

# --- The window -----------------------------------------------------------------------------

# A press that gives the window the keyboard is not passed on to the game, so the player's
# first click after typing elsewhere only brings the window forward.
focus_game_window() { xdotool windowactivate --sync "$window" 2>/dev/null || true; }

# The scene buttons, shown on the street only: the [ROOM] button's red "[".
shows_street() { [ "$(pixel "$1" 63 174)" = "255,0,0" ]; }
leaves_street() { ! shows_street "$1"; }
# The falling-blocks game's START button, red.
shows_game_start() { [ "$(pixel "$1" 85 106)" = "255,0,0" ]; }
playing_game() { ! shows_game_start "$1" && ! shows_street "$1"; }

# The five enemies' faces and the heroine's as the speech box shows them, 36 pixels square.
for face in 1 2 3 4 5 gal; do
    folder=enemy$face
    [ "$face" = gal ] && folder=gal
    convert "$build/content/assets/character/$folder/face.png" -background black -flatten \
        -resize 36x36 "$work/face-$face.png"
done
# The kind (1 to 5) of the enemy whose face the speech box shows in FILE, or nothing when it
# shows none: the nearest face by root-mean-square difference, when that is close. Faces lie
# 0.17 and more apart.
enemy_kind() {
    convert "$1" -crop 36x36+14+141 +repage "$work/face-shown.png"
    local face distance best="" best_distance=0.08
    for face in 1 2 3 4 5 gal; do
        distance=$(compare -metric RMSE "$work/face-shown.png" "$work/face-$face.png" null: 2>&1 |
            sed -n 's/.*(\(.*\)).*/\1/p')
        if awk -v d="$distance" -v b="$best_distance" 'BEGIN { exit !(d < b) }'; then
            best=$face
            best_distance=$distance
        fi
    done
    [ "$best" = gal ] || echo "$best"
}

start_typing() {
    (while :; do xdotool type --delay 120 "the heroine walks on through the rain "; done) &
    typist=$!
    pids+=("$typist")
}
stop_typing() {
    kill "$typist" 2>/dev/null || true
    wait "$typist" 2>/dev/null || true
}

prepare_save() {
    mkdir -p "$work/data-cost/com.korvan.app"
    cat >"$work/data-cost/com.korvan.app/save-data.json" <<'JSON'
{
  "alwaysOnTop": false,
  "currency": 1000000,
  "itemQuantities": {},
  "purchasedItems": [
    "radio",
    "pc"
  ],
  "soundEnabled": true,
  "stamina": 100,
  "tetrisHighScore": 0,
  "volume": 0.8
}
JSON
}

# --- The states -----------------------------------------------------------------------------

title() {
    sleep 1
    samples_of "$seconds"
    row title
}

# Typing until an encounter's speech box shows an enemy's face; sets $kind.
wait_for_encounter() {
    local started=$SECONDS
    kind=""
    while [ $((SECONDS - started)) -lt "$ENCOUNTER_WAIT_LIMIT" ]; do
        shot "$work/look.png"
        kind=$(enemy_kind "$work/look.png")
        [ -n "$kind" ] && return
        kill -0 "$korvan_pid" 2>/dev/null || fail "the game ended while typing"
        sleep 0.3
    done
    fail "no encounter in $ENCOUNTER_WAIT_LIMIT s of typing"
}

# "DIALOGUE_SCENE" and "BATTLE_SCENE": one sample from the speech box's first line on, in each
# encounter, until $samples encounters (with --meet-all: and every enemy kind) have been met.
dialogue_and_battle() {
    focus_other_window
    start_typing
    local started=$SECONDS met=" " count=0
    while :; do
        wait_for_encounter
        [[ $met == *" $kind "* ]] || met+="$kind "
        count=$((count + 1))
        echo "encounter $count: enemy $kind, $((SECONDS - started)) s into play" >&2
        sample "$ENCOUNTER_SAMPLE_SECONDS"
        keep_last_samples
        wait_until shows_street "the street did not come back after an encounter" 30
        [ "$count" -ge "$samples" ] || continue
        [ -z "$meet_all" ] || [ "$(wc -w <<<"$met")" -eq 5 ] && break
    done
    stop_typing
    row DIALOGUE/BATTLE
    met_note="enemy kinds met:$met($count encounters in $((SECONDS - started)) s of play)"
    echo "$met_note"
}

# "IDLE" lasts ten seconds without typing: each sample is begun after a key tap has come and
# gone, and lasts seven seconds at most.
idle() {
    local from
    for _ in $(seq "$samples"); do
        from=$(($(wc -l <"$work/korvan.log") + 1))
        xdotool key space
        wait_for_log 'activity-changed true' "$from"
        wait_for_log 'activity-changed false' "$from"
        sample "$((seconds < 7 ? seconds : 7))"
    done
    row IDLE
}

# wait_for_log PATTERN FROM_LINE: waits (up to 10 s) for PATTERN after line FROM_LINE.
wait_for_log() {
    for _ in $(seq 200); do
        tail -n +"$2" "$work/korvan.log" | grep -q "$1" && return 0
        sleep 0.05
    done
    fail "no log line '$1'"
}

# "ACTIVE": steady typing, measured once it has begun. A sample that an encounter may have
# reached (the street not shown at its start or its end; an encounter outlasts a sample) is
# taken again once the street is back.
active() {
    start_typing
    sleep 2
    local taken=0
    while [ "$taken" -lt "$samples" ]; do
        wait_until shows_street "the street did not come back after an encounter" 30
        local game_before=$game_shares bare_before=$bare_shares
        sample "$seconds"
        shot "$work/now.png"
        if shows_street "$work/now.png"; then
            taken=$((taken + 1))
        else
            game_shares=$game_before
            bare_shares=$bare_before
        fi
    done
    stop_typing
    row ACTIVE
}

# "IDLE_SCENE": ten seconds after the typing stops, and some margin.
idle_scene() {
    sleep 12
    samples_of "$seconds"
    row IDLE_SCENE
}

# The rooftop scene again with the window minimised: the rules go on, nothing is drawn. Shown
# again afterwards.
minimised() {
    xdotool windowminimize --sync "$window"
    sleep 1
    samples_of "$seconds"
    row "IDLE_SCENE minimised"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowmap --sync "$window"
    sleep 1
}

# The shop's carousel, once the greeting has been typed and shown.
shop() {
    focus_game_window
    click 155 178
    wait_until leaves_street "[SHOP] did not open the shop"
    sleep 4
    samples_of "$seconds"
    row SHOP_SCENE
    click 20 39
    wait_until shows_street "the shop's exit did not lead back to the street"
}

room() {
    click 85 178
    wait_until leaves_street "[ROOM] did not open the room"
    sleep 2
    samples_of "$seconds"
    row ROOM_SCENE
}

# The radio's noise, then a streamed track playing in a loop.
room_with_radio() {
    click 90 112
    sleep 6
    samples_of "$seconds"
    row "ROOM_SCENE radio"
    click 90 112
}

# The falling-blocks game over the room, its pieces moved to and fro as they fall.
mini_game() {
    click 41 108
    wait_until shows_game_start "the PC did not open the falling-blocks game"
    click 120 106
    wait_until playing_game "START did not start the falling-blocks game"
    (while :; do xdotool key --delay 300 Left Right Right Left; done) &
    local player=$!
    pids+=("$player")
    samples_of "$seconds"
    kill "$player" 2>/dev/null || true
    wait "$player" 2>/dev/null || true
    row "mini-game"
    click 20 17
    # The room's exit is pressed until the street shows: the game covers the room and takes
    # every press until it has closed.
    local started=$SECONDS
    while [ $((SECONDS - started)) -lt 5 ]; do
        click 33 39
        sleep 0.3
        shot "$work/now.png"
        shows_street "$work/now.png" && return
    done
    fail "the game's and the room's exits did not lead back to the street"
}

markdown_table() {
    [ -n "$markdown" ] || return 0
    echo
    echo "| State | Game CPU | Bare loop CPU | Ratio | Game PSS |"
    echo "| --- | ---: | ---: | ---: | ---: |"
    printf '%s' "$markdown_rows"
    echo
    echo "$met_note"
}

# --- The run --------------------------------------------------------------------------------

"$build/bin/bare_sdl_loop" >/dev/null 2>&1 &
bare_pid=$!
pids+=("$bare_pid")
prepare_save
launch "$build/korvan" cost
game_shares=""
bare_shares=""
markdown_rows=""
printf '%-20s %9s  %9s  %8s  %10s\n' state game "bare loop" ratio "game PSS"

title
press_start
dialogue_and_battle
idle
active
idle_scene
minimised
shop
room
room_with_radio
mini_game
close_korvan
markdown_table
