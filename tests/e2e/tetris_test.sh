#!/usr/bin/env bash
# The real binary's room and falling-blocks game: [ROOM] opens the room, the PC bought in the
# save file opens the game, the arrow keys and space move, turn and drop its pieces, and the
# two exit buttons lead back to the street.
# Usage: tetris_test.sh KORVAN ROOM_BACKGROUND.png ROOM_STRIP.png
korvan=$1
room_background=$2
room_strip=$3
source "$(dirname "$0")/e2e_lib.sh"

# The room's bed and floor (x 120 to 240, y 125 to 185) as the strip's first frame draws them
# over the background: about 0.05 from a screenshot of the room with its rain, 0.2 and more
# from the street or the game.
convert "$room_background" -crop 240x192+0+0 +repage \
    \( "$room_strip" -crop 240x192+0+0 +repage \) -composite \
    -crop 120x60+120+125 +repage "$work/room_ref.png"
room_distance() {
    convert "$1" -crop 120x60+120+125 +repage "$work/room_part.png"
    compare -metric RMSE "$work/room_part.png" "$work/room_ref.png" null: 2>&1 |
        sed -n 's/.*(\(.*\)).*/\1/p'
}
shows_room() { awk -v d="$(room_distance "$1")" 'BEGIN { exit !(d < 0.12) }'; }

# The [ROOM] button's red "[" on the street.
shows_street() { [ "$(pixel "$1" 63 174)" = "255,0,0" ]; }

# The board's 20 rows of 10 cells from the top, '#' where a cell is coloured, read at each
# cell's middle: the board's top-left is (80, 21) and a cell is 8 pixels.
fx=""
for row in $(seq 0 19); do
    for column in $(seq 0 9); do
        x=$((80 + column * 8 + 3))
        y=$((21 + row * 8 + 3))
        fx+="%[fx:p{$x,$y}.r+p{$x,$y}.g+p{$x,$y}.b>0.5]"
    done
    fx+="\n"
done
board() { convert "$1" -format "$fx" info: | tr 01 '.#'; }
# "ROW COLUMN" of each coloured cell, one a line.
cells() { board "$1" | awk '{ for (c = 1; c <= 10; ++c) if (substr($0, c, 1) == "#") print NR - 1, c - 1 }'; }
# The coloured cells shifted so that the topmost row and the leftmost column are 0.
shape() {
    cells "$1" | awk '{ r[NR] = $1; c[NR] = $2; if (NR == 1 || $1 < mr) mr = $1; if (NR == 1 || $2 < mc) mc = $2 }
        END { for (i = 1; i <= NR; ++i) printf "%d,%d ", r[i] - mr, c[i] - mc }'
}
leftmost() { cells "$1" | awk 'NR == 1 || $2 < m { m = $2 } END { print m }'; }
count() { cells "$1" | wc -l; }

mkdir -p "$work/data-tetris/com.korvan.app"
echo '{"purchasedItems": ["pc"], "stamina": 80}' >"$work/data-tetris/com.korvan.app/save-data.json"
launch "$korvan" tetris
press_start
wait_until shows_street "no street after START"

click 85 178
wait_until shows_room "[ROOM] did not open the room"
cp "$work/now.png" "$work/room.png"

# The PC stands at (22, 89), 38 pixels square.
click 41 108
start_shown() { [ "$(pixel "$1" 85 106)" = "255,0,0" ]; }
wait_until start_shown "the PC did not open the game's start screen"

click 120 106
one_piece() { ! start_shown "$1" && [ "$(count "$1")" -eq 4 ]; }
wait_until one_piece "START did not bring the first piece"
piece=$(shape "$work/now.png")
[ "$(leftmost "$work/now.png")" -eq 4 ] || fail "the first piece is not at column 4"

# The game's window has the keyboard after the clicks.
xdotool key Left
at_column() { [ "$(count "$1")" -eq 4 ] && [ "$(leftmost "$1")" -eq "$column" ]; }
column=3
wait_until at_column "Left did not move the piece to column 3"
[ "$(shape "$work/now.png")" = "$piece" ] || fail "Left changed the piece's shape"
xdotool key Right Right
column=5
wait_until at_column "Right twice did not move the piece to column 5"

xdotool key Up
if [ "$piece" = "0,0 0,1 1,0 1,1 " ]; then
    # The square looks the same in its one state.
    sleep 0.3
    shot "$work/now.png"
    [ "$(shape "$work/now.png")" = "$piece" ] || fail "Up changed the square"
else
    turned() { [ "$(count "$1")" -eq 4 ] && [ "$(shape "$1")" != "$piece" ]; }
    wait_until turned "Up did not turn the piece"
fi
turned_piece=$(shape "$work/now.png")

# Space drops it to the floor and locks it there; the next piece comes in at the top.
xdotool key space
dropped() { [ "$(count "$1")" -eq 8 ] && board "$1" | tail -n1 | grep -q '#'; }
wait_until dropped "space did not drop and lock the piece"
board "$work/now.png" | tail -n4 >"$work/bottom.txt"
locked=$(awk '{ for (c = 1; c <= 10; ++c) if (substr($0, c, 1) == "#") print c - 1 }' \
    "$work/bottom.txt" | sort -n | head -n1)
[ "$locked" -eq 5 ] || fail "the piece did not land in column 5: $(cat "$work/bottom.txt")"

# The game's exit shows the room again, the room's exit the street.
click 20 17
wait_until shows_room "the game's exit did not show the room"
click 33 39
wait_until shows_street "the room's exit did not lead back to the street"
close_korvan
echo "PASS: room, game ($turned_piece after $piece) and both exits"
