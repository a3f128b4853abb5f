#!/usr/bin/env bash
# The real binary from the title to play: the title screen shows; a click on START starts
# play; typing in another window makes the heroine walk within a second; she stands again
# about two seconds after the typing stops. Her pose is read from screenshots by matching
# them against the frames of her strip ("walking_ahead" is frames 0-3, "idle" 4-7).
# Usage: play_test.sh KORVAN HEROINE_POSE STRIP.png
korvan=$1
pose=$2
strip=$3
source "$(dirname "$0")/e2e_lib.sh"
export KORVAN_LOG=debug
now() { date +%s.%N; }

launch "$korvan" play
press_start
# The title gives way to the standing heroine.
playing=""
for _ in $(seq 40); do
    shot "$work/play.png"
    if [ "$("$pose" "$strip" 4 7 "$work/play.png" | cut -d' ' -f1)" != "-1" ]; then
        playing=yes
        break
    fi
    sleep 0.1
done
[ -n "$playing" ] || fail "START did not replace the title with the standing heroine"

# Another window takes the keyboard; the game hears typing system-wide.
focus_other_window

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
close_korvan
[ -s "$XDG_DATA_HOME/com.korvan.app/save-data.json" ] || fail "no save file after closing"
echo "play test passed"
