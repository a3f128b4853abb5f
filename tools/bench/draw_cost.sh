#!/usr/bin/env bash
# Prints what drawing costs in each state a player sees, measured with the headless runner on
# virtual time: for each state a script reaches it and stays ten virtual minutes, run once
# drawing every frame as the window does and once drawing nothing; the difference in CPU time
# is the drawing's, shown in milliseconds of CPU per virtual second. Given several build folders
# (say the one before a change and the one after), the runs of each state alternate between
# them, so that whatever else loads the machine weighs on all alike.
# Usage: draw_cost.sh BUILD_DIR [BUILD_DIR...]
set -euo pipefail
(($#)) || { echo "usage: draw_cost.sh BUILD_DIR [BUILD_DIR...]" >&2; exit 2; }
builds=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
MINUTES=${DRAW_COST_MINUTES:-10}
hold="wait $((MINUTES * 60000))"

# Each state: the lines that reach it, then the hold. The save gives money, the radio and the
# PC; typing meets encounters (the dialogue and the battle) as a player's typing does.
declare -A scripts=(
    [title]="$hold"
    [IDLE]="press 120 157
$(for _ in $(seq $((MINUTES * 60 / 10))); do printf 'activity true\nwait 100\nactivity false\nwait 9900\n'; done)"
    [ACTIVE]="press 120 157
activity true
$hold"
    [IDLE_SCENE]="press 120 157
wait 11000
$hold"
    [SHOP_SCENE]="press 120 157
wait 200
press 155 178
$hold"
    [ROOM_SCENE]="press 120 157
wait 200
press 85 178
$hold"
    [ROOM_radio]="press 120 157
wait 200
press 85 178
wait 500
press 95 105
$hold"
    [mini-game]="press 120 157
wait 200
press 85 178
wait 500
press 41 108
wait 200
press 120 106
$(for _ in $(seq $((MINUTES * 60 * 2))); do printf 'key ArrowLeft\nwait 250\nkey ArrowRight\nwait 250\n'; done)"
)
states=(title IDLE ACTIVE IDLE_SCENE SHOP_SCENE ROOM_SCENE ROOM_radio mini-game)

# CPU seconds (user + system) of one run. Usage: cpu_seconds BUILD SCRIPT DRAW_EVERY
cpu_seconds() {
    local data="$work/data"
    rm -rf "$data"
    mkdir -p "$data/com.korvan.app"
    echo '{"currency": 2000, "stamina": 100, "purchasedItems": ["radio", "pc"]}' \
        >"$data/com.korvan.app/save-data.json"
    local draw=()
    [ "$3" -gt 0 ] && draw=(--draw-every "$3")
    /usr/bin/time -f "%U %S" -o "$work/time" "$1/korvan-sim" --seed 7 --data-dir "$data" \
        "${draw[@]}" --script "$2" >/dev/null
    awk '{print $1 + $2}' "$work/time"
}

printf '%-12s' state
for build in "${builds[@]}"; do printf ' %26s' "$(basename "$(dirname "$build")")/$(basename "$build")"; done
echo
for state in "${states[@]}"; do
    printf '%s\n' "${scripts[$state]}" >"$work/script"
    printf '%-12s' "$state"
    for build in "${builds[@]}"; do
        drawn=$(cpu_seconds "$build" "$work/script" 1)
        bare=$(cpu_seconds "$build" "$work/script" 0)
        awk -v d="$drawn" -v b="$bare" -v s=$((MINUTES * 60)) \
            'BEGIN { printf " %17.2f ms/s CPU", (d - b) * 1000 / s }'
    done
    echo
done
