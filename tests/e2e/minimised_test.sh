#!/usr/bin/env bash
# A minimised window: the rules go on (ten seconds without typing bring the rooftop scene while
# nobody sees it), no frame is drawn meanwhile, and once it shows again the window shows the
# scene of that moment, not the street it showed when it went.
korvan=$1
source "$(dirname "$0")/e2e_lib.sh"
export KORVAN_LOG=debug

launch "$korvan" minimised
press_start
wait_until shows_street_centre_line "play did not show the street"

xdotool windowminimize --sync "$window"
for _ in $(seq 100); do
    grep -q "window hidden: no frames are drawn" "$work/korvan.log" && break
    sleep 0.05
done
grep -q "window hidden: no frames are drawn" "$work/korvan.log" ||
    fail "the game did not see its window minimised"
# The idle timer runs on the frame ticks: ten seconds of them, and some margin.
sleep 12
kill -0 "$korvan_pid" 2>/dev/null || fail "the game ended while minimised"

xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowmap --sync "$window"
for _ in $(seq 100); do
    grep -q "window shown again: the next frame is drawn whole" "$work/korvan.log" && break
    sleep 0.05
done
grep -q "window shown again" "$work/korvan.log" || fail "the game did not see its window shown"
sleep 0.5
shot "$work/restored.png"
if shows_street_centre_line "$work/restored.png"; then
    fail "the restored window still shows the street instead of the rooftop scene"
fi

close_korvan
echo "minimised window test passed"
