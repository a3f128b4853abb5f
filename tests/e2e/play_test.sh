#!/usr/bin/env bash
# The real binary from the title to play: the title screen shows; a click on START starts
# play; typing in another window makes the heroine walk within a second; she stands again
# about two seconds after the typing stops. Her pose is read from screenshots by matching
# them against the frames of her strip ("walking_ahead" is frames 0-3, "idle" 4-7).
# Usage: play_test.sh KORVAN HEROINE_POSE STRIP.png
set -euo pipefail
source "$(dirname "$0")/korvan_window.sh"
korvan=$1
pose=$2
strip=$3
export KORVAN_SCALE=1 KORVAN_LOG=debug
work=$(mktemp -d)
export XDG_DATA_HOME=$work/data
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- korvan's log:" >&2
    cat "$work/korvan.log" >&2 || true
    exit 1
}
now() { date +%s.%N; }
pixel() { convert "$1" -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" -crop "1x1+$2+$3" info:; }
shot() { import -window "$window" "$1"; }

"$korvan" 2>"$work/korvan.log" &
pids+=($!)
window=$(korvan_window)
[ -n "$window" ] || fail "no visible window named Korvan"

# The title: the "KORVAN" frame's left side at x 53 and START's top line at y 142, in red.
title=""
for _ in $(seq 40); do
    shot "$work/title.png"
    if [ "$(pixel "$work/title.png" 53 50)" = "255,0,0" ] && [ "$(pixel "$work/title.png" 120 142)" = "255,0,0" ]; then
        title=yes
        break
    fi
    sleep 0.1
done
[ -n "$title" ] || fail "the title screen did not show"

# A quick click: press and release reach the window together.
xdotool mousemove --window "$window" 120 157 click 1
playing=""
for _ in $(seq 40); do
    sleep 0.1
    shot "$work/play.png"
    if [ "$(pixel "$work/play.png" 53 50)" != "255,0,0" ] && [ "$("$pose" "$strip" 4 7 "$work/play.png" | cut -d' ' -f1)" != "-1" ]; then
        playing=yes
        break
    fi
done
[ -n "$playing" ] || fail "START did not replace the title with the standing heroine"

# Another window takes the keyboard; the game hears typing system-wide.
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

# Screenshots with their times while typing for three seconds and four seconds after.
typing_start=$(now)
(xdotool type --delay 100 "the heroine walks while i type" && now >"$work/typing_end") &
typing=$!
pids+=($typing)
: >"$work/shots"
i=0
end=""
while :; do
    t=$(now)
    shot "$work/s$i.png"
    echo "$t $work/s$i.png" >>"$work/shots"
    i=$((i + 1))
    if [ -z "$end" ] && [ -s "$work/typing_end" ]; then end=$(cat "$work/typing_end"); fi
    if [ -n "$end" ] && awk -v t="$t" -v e="$end" 'BEGIN { exit !(t > e + 4) }'; then break; fi
    awk -v t="$t" -v s="$typing_start" 'BEGIN { exit !(t > s + 20) }' && fail "typing never ended"
    sleep 0.02
done
wait "$typing" || fail "xdotool type failed"

# Each shot's frame: 0-3 walking, 4-7 standing, -1 hidden or unknown.
cut -d' ' -f2 "$work/shots" | xargs "$pose" "$strip" 0 7 | cut -d' ' -f1 >"$work/frames"
paste -d' ' <(cut -d' ' -f1 "$work/shots") "$work/frames" >"$work/timeline"
verdict=$(awk -v start="$typing_start" -v end="$end" '
    $2 >= 0 && $2 <= 3 && walk == "" && $1 >= start { walk = $1 - start }
    $1 >= end && $2 >= 4 && $2 <= 7 && stand == "" { stand = $1 - end }
    $1 >= end && $2 >= 0 && $2 <= 3 && stand != "" { again = 1 }
    END {
        if (walk == "") { print "she never walked"; exit }
        if (walk > 1.0) { printf "she walked %.2f s after the typing began\n", walk; exit }
        if (stand == "") { print "she never stopped"; exit }
        if (stand < 1.0 || stand > 3.0) { printf "she stopped %.2f s after the typing\n", stand; exit }
        if (again) { print "she walked again after stopping"; exit }
        printf "ok: walking after %.2f s, standing %.2f s after the last key\n", walk, stand
    }' "$work/timeline")
case "$verdict" in
    ok:*) echo "$verdict" ;;
    *) cat "$work/timeline" >&2; fail "$verdict" ;;
esac

xdotool windowactivate --sync "$window" 2>/dev/null || true
wmctrl -c Korvan
status=0
wait "${pids[0]}" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after closing"
[ -s "$XDG_DATA_HOME/com.korvan.app/save-data.json" ] || fail "no save file after closing"
echo "play test passed"
