#!/usr/bin/env bash
# A player's tour of the real binary with SDL's disk audio output, from a fresh data folder:
# the title, START, typing in another window while the street scrolls, the rooftop view after
# ten idle seconds, a seeded encounter to its result; then, from that save with 600 more money
# and a low battery, the shop and a power cell bought, the room and the cell used, the settings
# overlay's VOLUME and ON TOP, the close button; the save file holds every change in its exact
# layout, and a third start resumes from it. What is heard is loud or silent where it must be.
# Usage: tour_test.sh KORVAN IDLE.png
korvan=$1
idle_picture=$2
source "$(dirname "$0")/e2e_lib.sh"
export SDL_AUDIODRIVER=disk
# The draws of the encounter step; see encounter_test.sh for why a seed cannot fix its moment.
export KORVAN_SEED=${KORVAN_SEED:-5}
# Ten seconds of typing draw an encounter with a chance of 0.4: fifteen draws all miss about
# once in 2000 runs.
TYPING_LIMIT=150
FIGHT_LIMIT=25
save_file() { echo "$XDG_DATA_HOME/com.korvan.app/save-data.json"; }

step() { echo "[$SECONDS s] $*"; }

# How far up the street has moved between two screenshots, in pixels: where a band of the
# later one, left of the heroine and clear of the controls, matches best in the earlier one.
# Prints nothing when no place matches closely. Usage: street_shift EARLIER LATER
street_shift() {
    convert "$1" -crop 50x130+0+30 +repage "$work/earlier_band.png"
    convert "$2" -crop 50x40+0+30 +repage "$work/later_band.png"
    { compare -metric RMSE -subimage-search "$work/earlier_band.png" "$work/later_band.png" \
        null: 2>&1 || true; } | sed -n 's/.*(\(.*\)) @ [0-9]*,\([0-9]*\).*/\1 \2/p' |
        awk '$1 < 0.05 { print $2 }'
}
# The street's shift between two screenshots half a second apart (about 30 px while walking,
# however quickly the screenshots themselves are taken). Usage: shift_now
shift_now() {
    shot "$work/shift1.png"
    sleep 0.5
    shot "$work/shift2.png"
    street_shift "$work/shift1.png" "$work/shift2.png"
}

# The loudness over the next SECONDS, left in $rms, is at least 300 (loud), or 0 (silent).
# Usage: expect_loud SECONDS WHAT; expect_silent SECONDS WHAT
expect_loud() {
    rms=$(loudness "$1")
    step "  loudness $rms: $2"
    [ "$rms" -ge 300 ] || fail "$2 is not heard: RMS $rms"
}
expect_silent() {
    rms=$(loudness "$1")
    step "  loudness $rms: $2"
    [ "$rms" -eq 0 ] || fail "$2 is not silent: RMS $rms"
}

# A member of the save file, as jq prints it compactly. Usage: saved KEY
saved() { jq -c ".$1" "$(save_file)"; }
# Waits up to three seconds for the save file's KEY to read VALUE, as the store writes a change
# a moment after it was made. Usage: wait_for_saved KEY VALUE MESSAGE
wait_for_saved() {
    for _ in $(seq 30); do
        [ "$(saved "$1")" = "$2" ] && return
        sleep 0.1
    done
    fail "$3: $(cat "$(save_file)")"
}

step "1. The title from a fresh data folder"
export SDL_DISKAUDIOFILE=$work/first.raw
launch "$korvan" tour
[ ! -e "$(save_file)" ] || fail "the data folder is not fresh"
shot "$work/title.png"
# The title's frame, its top edge in red, and the close "X".
[ "$(pixel "$work/title.png" 100 30)" = "255,0,0" ] || fail "no title frame"
has_colour "$work/title.png" 220 8 10 10 "255,0,0" || fail "no close X on the title"

step "2. START: the street in IDLE with the scene buttons, the rain heard, defaults saved"
press_start
wait_until shows_street_centre_line "no street after START"
cp "$work/now.png" "$work/idle.png"
# The red "[" of [ROOM] and of [SHOP].
[ "$(pixel "$work/idle.png" 63 174)" = "255,0,0" ] || fail "no [ROOM] button"
[ "$(pixel "$work/idle.png" 133 174)" = "255,0,0" ] || fail "no [SHOP] button"
expect_loud 1 "the rain in IDLE"
street_loud=$rms
[ "$(jq -cS . "$(save_file)")" = '{"alwaysOnTop":false,"currency":0,"itemQuantities":{},'\
'"purchasedItems":[],"soundEnabled":true,"stamina":100,"tetrisHighScore":0,"volume":0.8}' ] ||
    fail "START did not save the eight defaults: $(cat "$(save_file)")"
shift=$(shift_now)
[ "$shift" = 0 ] || fail "the street moves in IDLE: shift '$shift'"

step "3. Typing in another window: the street scrolls up"
focus_other_window
(while :; do xdotool type --delay 120 "the heroine walks "; done) &
typing=$!
pids+=("$typing")
sleep 2
shift=$(shift_now)
step "  the street moved ${shift:-beyond reach} px up between two screenshots"
[ "${shift:-0}" -ge 5 ] || fail "the street did not scroll while typing: shift '$shift'"

step "4. Typing stops: IDLE, the street stands; the rooftop view after 10 s"
kill "$typing"
wait "$typing" 2>/dev/null || true
sleep 4
shift=$(shift_now)
[ "$shift" = 0 ] || fail "the street still scrolls after the typing stopped: shift '$shift'"
# The rooftop picture's sky band, compared as a root-mean-square difference from 0 to 1.
convert "$idle_picture" -resize '240x192!' -crop 240x60+0+30 +repage "$work/rooftop_ref.png"
rooftop_distance() {
    convert "$1" -crop 240x60+0+30 +repage "$work/rooftop_part.png"
    compare -metric RMSE "$work/rooftop_part.png" "$work/rooftop_ref.png" null: 2>&1 |
        sed -n 's/.*(\(.*\)).*/\1/p'
}
shows_rooftop() { awk -v d="$(rooftop_distance "$1")" 'BEGIN { exit !(d < 0.1) }'; }
shows_rooftop "$work/shift2.png" && fail "the rooftop view shows before 10 idle seconds"
wait_until shows_rooftop "no rooftop view after 10 idle seconds" 15
cp "$work/now.png" "$work/rooftop.png"
step "  rooftop view at distance $(rooftop_distance "$work/rooftop.png")"
expect_loud 1 "the rain and the roof in the rooftop view"

step "5. Typing again until an encounter, then its result"
(while :; do xdotool type --delay 120 "the heroine meets an enemy "; done) &
typing=$!
pids+=("$typing")
wait_until shows_speech_box "no encounter in $TYPING_LIMIT s of typing" "$TYPING_LIMIT"
cp "$work/now.png" "$work/dialogue.png"
step "  the encounter's dialogue"
back_on_street() { shows_street_centre_line "$1" && ! shows_speech_box "$1"; }
wait_until back_on_street "the street did not come back after the fight" "$FIGHT_LIMIT"
kill "$typing"
wait "$typing" 2>/dev/null || true
# The game's window takes the clicks that follow only once it is active again.
xdotool windowactivate --sync "$window" 2>/dev/null || true
cp "$work/now.png" "$work/after_fight.png"
# The result is saved before the money is counted: a win costs 1 % of the battery and brings
# 10 to 2000, a loss costs 2 % and, with nothing to lose, leaves 0.
stamina=$(saved stamina)
money=$(saved currency)
step "  result: money $money, battery $stamina"
awk -v s="$stamina" -v m="$money" 'BEGIN {
    won = m >= 10 && m <= 2000 && s >= 97 && s <= 99
    lost = m == 0 && s >= 96 && s <= 98
    exit !(won || lost) }' || fail "no battle result in the save file: $(cat "$(save_file)")"
close_korvan 228 12

step "6. A second start from that save with 600 more money and 10 % battery"
jq '.currency += 600 | .stamina = 10' "$(save_file)" >"$work/prepared.json"
cp "$work/prepared.json" "$(save_file)"
export SDL_DISKAUDIOFILE=$work/second.raw
launch "$korvan" tour
press_start
wait_until shows_street_centre_line "no street after the second START"
# The battery line in red below 25 %.
has_colour "$work/now.png" 8 18 80 8 "255,0,0" || fail "the battery is not shown red at 10 %"

step "7. [SHOP]: the greeting, then the carousel on the power cell in silence"
click 155 178
wait_until shows_speech_box "[SHOP] did not show the shopkeeper's greeting"
# The BUY label in red and the price in yellow: the cell is affordable.
carousel_shown() { has_colour "$1" 108 151 24 8 "255,0,0" && has_colour "$1" 60 125 120 8 "255,255,0"; }
wait_until carousel_shown "the carousel did not open after the greeting"
cp "$work/now.png" "$work/carousel.png"
sleep 0.5
expect_silent 1.5 "the shop"

step "8. BUY: the price shows one cell owned"
click 120 155
# "¥$500 (x1)" is 80 pixels wide against 40 before; red once the rest cannot pay another.
price_colour=$( ((money + 100 >= 500)) && echo "255,255,0" || echo "255,0,0")
one_owned() { has_colour "$1" 150 125 12 8 "$price_colour"; }
wait_until one_owned "BUY did not count a power cell"
cp "$work/now.png" "$work/bought.png"
wait_for_saved itemQuantities '{"power_cell":1}' "the purchase was not saved"
wait_for_saved currency "$((money + 100))" "the price was not paid"

step "9. The shop's exit, then [ROOM]: the room's rain is heard"
click 20 39
wait_until shows_street_centre_line "the shop's exit did not lead to the street"
click 85 178
# The room's exit label in lime, with the street gone.
shows_room() { has_colour "$1" 14 35 40 8 "170,255,0" && ! shows_street_centre_line "$1"; }
wait_until shows_room "[ROOM] did not open the room"
cp "$work/now.png" "$work/room.png"
expect_loud 1 "the room's rain"

step "10. The power cell: the battery rises from red to yellow"
click 77 122
battery_yellow() { has_colour "$1" 8 18 80 8 "255,255,0"; }
wait_until battery_yellow "the power cell did not raise the battery"
cp "$work/now.png" "$work/charged.png"
wait_for_saved itemQuantities.power_cell 0 "the cell was not used up"
sleep 1
room_loud=$(loudness 2)

step "11. Settings: VOLUME down to 0.1 by the slider, ON TOP switched on"
click 16 176
wait_for_pixel 176 63 "255,0,0" "the settings overlay did not open with SOUND on"
cp "$work/wait.png" "$work/settings.png"
[ "$(pixel "$work/settings.png" 198 91)" = "255,0,0" ] || fail "the VOLUME knob is not at 0.8"
click 156 91
wait_for_pixel 156 91 "255,0,0" "the VOLUME knob did not move to 0.1"
quiet=$(loudness 2)
step "  the room's rain: RMS $room_loud at volume 0.8, $quiet at 0.1"
awk -v a="$room_loud" -v b="$quiet" 'BEGIN { exit !(b > 0 && b < a / 2) }' ||
    fail "VOLUME did not lower the room's rain: RMS $room_loud then $quiet"
above() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
above && fail "the window is on top before ON TOP was switched"
click 170 111
wait_for_pixel 176 111 "255,0,0" "the ON TOP switch did not move to on"
cp "$work/wait.png" "$work/settings_changed.png"
for _ in $(seq 20); do above && break; sleep 0.1; done
above || fail "ON TOP did not keep the window above the others"

step "12. The overlay closed by a press beside its rows, then the close button"
click 120 170
wait_until shows_room "the press beside the rows did not close the overlay"
close_korvan 228 12

step "13. The save file holds every change in its exact layout"
file=$(save_file)
jq -e 'keys == ["alwaysOnTop", "currency", "itemQuantities", "purchasedItems", "soundEnabled",
        "stamina", "tetrisHighScore", "volume"]
    and .alwaysOnTop == true and .currency == '"$((money + 100))"' and .itemQuantities == {"power_cell": 0}
    and .purchasedItems == [] and .soundEnabled == true and .stamina >= 30 and .stamina < 32
    and .tetrisHighScore == 0 and .volume == 0.1' "$file" >/dev/null ||
    fail "the save file does not hold the changes: $(cat "$file")"
# Two spaces a level, one member a line, "key": value, no line break after the last "}".
jq --indent 2 . "$file" | head -c -1 | cmp -s - "$file" ||
    fail "the save file is not laid out as written: $(cat -A "$file")"

step "14. A third start resumes: the money left, the battery in yellow, on top, the volume"
export SDL_DISKAUDIOFILE=$work/third.raw
launch "$korvan" tour
press_start
wait_until shows_street_centre_line "no street after the third START"
cp "$work/now.png" "$work/resumed.png"
battery_yellow "$work/resumed.png" || fail "the resumed battery is not the saved one"
# The money line's red pixels as the room showed them once the purchase's count had settled
# (it runs for a second after BUY).
money_mask() { convert "$1" -crop 80x8+8+6 +repage -fill black +opaque "rgb(255,0,0)" "$2"; }
money_mask "$work/charged.png" "$work/money_before.png"
money_mask "$work/resumed.png" "$work/money_after.png"
[ "$(compare -metric AE "$work/money_before.png" "$work/money_after.png" null: 2>&1)" = 0 ] ||
    fail "the resumed money line differs from the balance left after the purchase"
for _ in $(seq 20); do above && break; sleep 0.1; done
above || fail "the saved ON TOP was not applied to the resumed window"
resumed_loud=$(loudness 2)
step "  the street's rain: RMS $street_loud at volume 0.8 first, $resumed_loud at the saved 0.1"
awk -v a="$street_loud" -v b="$resumed_loud" 'BEGIN { exit !(b > 0 && b < a / 2) }' ||
    fail "the saved volume was not applied: RMS $street_loud first, $resumed_loud resumed"
close_korvan
step "tour passed in $SECONDS s"
