#!/usr/bin/env bash
# A released Korvan updates itself: tools/release.sh makes 0.1.13 and 0.1.14 with a throwaway
# key and a local HTTPS server's test CA; 0.1.13 is unpacked to a temporary folder and started
# from its bundle while the server offers 0.1.14. The question shows within 3 s of START, in
# zenity and, with zenity kept off the path, in the game's own box, and the game goes on
# drawing while it waits; "Update" (Return) installs 0.1.14 and the process restarts into it;
# "Later" (Escape) leaves 0.1.13; closing the game with the question open ends both.
# Usage: update_test.sh SOURCE_DIR UPDATE_SERVER
top=$1
update_server=$2
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/update_lib.sh"

start_update_server
release 0.1.13 "$work/old"
release 0.1.14 "$work/site"
[ -f "$work/site/Korvan-0.1.14-linux-x86_64.app.tar.gz" ] || fail "no 0.1.14 archive"

# Installs 0.1.13 under $1, starts it from its bundle and presses START; its pid in $started,
# the time of START in $started_ms. The game's environment is the test's and then VARIABLE=VALUE
# of the other arguments. Usage: start_installed FOLDER [VARIABLE=VALUE...]
start_installed() {
    local folder=$1
    shift
    mkdir -p "$folder"
    tar -xzf "$work/old/Korvan-0.1.13-linux-x86_64.app.tar.gz" -C "$folder"
    env XDG_DATA_HOME="$folder/data" "$@" "$folder/Korvan.app/Contents/MacOS/korvan" >/dev/null \
        2>>"$work/korvan.log" &
    started=$!
    pids+=("$started")
    window=$(korvan_window)
    [ -n "$window" ] || fail "no visible window named Korvan"
    wait_for_pixel 120 142 "255,0,0" "the title screen did not show"
    started_ms=$(date +%s%3N)
    xdotool mousemove --window "$window" 120 157 click 1
}

now_ms() { date +%s%3N; }

# The viewable window titled "Update Available", read from the window tree, which names a
# window whatever the type of its title; nothing after SECONDS. Usage: question_window SECONDS
question_window() {
    local until=$(($(now_ms) + $1 * 1000)) id
    while [ "$(now_ms)" -lt "$until" ]; do
        for id in $(xwininfo -root -tree | awk '/"Update Available"/ {print $1}'); do
            xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && { echo "$id"; return; }
        done
        sleep 0.05
    done
}

# The question shows within 3 s of START, and the game draws on while it is open: two
# screenshots of it 2 s apart differ (the rain). Sets $dialog.
expect_question() {
    dialog=$(question_window 10)
    local waited=$(($(now_ms) - started_ms))
    [ -n "$dialog" ] || fail "no Update Available question"
    echo "the question showed $waited ms after START"
    [ "$waited" -le 3000 ] || fail "the question showed $waited ms after START"
    shot "$work/asking1.png"
    sleep 2
    shot "$work/asking2.png"
    [ "$(compare -metric AE "$work/asking1.png" "$work/asking2.png" null: 2>&1 || true)" != 0 ] ||
        fail "the game drew nothing while the question was open"
}

# Answers the update question with the key $1.
answer_question() {
    expect_question
    xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
    sleep 0.3
    xdotool key "$1"
}

# Closes the game's window with the question open: the game ends with status 0, and the
# question with it.
close_while_asking() {
    expect_question
    wmctrl -i -c "$window"
    local status=0
    wait "$started" || status=$?
    [ "$status" -eq 0 ] || fail "closing the game with the question open ended it with $status"
    for _ in $(seq 50); do
        [ -z "$(question_window 0)" ] && return
        sleep 0.1
    done
    fail "the question outlived the game"
}

# "Later" first: nothing is downloaded, 0.1.13 keeps running.
start_installed "$work/later"
later=$started
answer_question Escape
sleep 1
kill -0 "$later" 2>/dev/null || fail "Later ended the game"
[ "$("$work/later/Korvan.app/Contents/MacOS/korvan" --version)" = "korvan 0.1.13" ] ||
    fail "Later changed the installed version"
[ -z "$(question_window 1)" ] || fail "the question is still on screen"
kill "$later"
wait "$later" 2>/dev/null || true

# The same "Later" in the game's own box, where no dialog program is on the path.
mkdir -p "$work/no-programs"
start_installed "$work/own-later" PATH="$work/no-programs"
own_later=$started
answer_question Escape
sleep 1
kill -0 "$own_later" 2>/dev/null || fail "Later in the game's own box ended the game"
[ -z "$(question_window 1)" ] || fail "the game's own box is still on screen"
kill "$own_later"
wait "$own_later" 2>/dev/null || true

# Closing the game ends the open question: zenity's, and the game's own box where no dialog
# program is on the path.
start_installed "$work/closing"
close_while_asking
start_installed "$work/own-box" PATH="$work/no-programs"
close_while_asking

# "Update": 0.1.14 is installed in place and the process restarts into it.
start_installed "$work/apps"
updating=$started
answer_question Return
status=0
wait "$updating" || status=$?
[ "$status" -eq 0 ] || fail "the updating process ended with status $status"
[ "$(env -u DISPLAY "$work/apps/Korvan.app/Contents/MacOS/korvan" --version)" = "korvan 0.1.14" ] ||
    fail "the installed bundle is not 0.1.14"
restarted=$(korvan_window)
[ -n "$restarted" ] || fail "no Korvan window after the restart"
new_pid=$(xdotool getwindowpid "$restarted")
pids+=("$new_pid")
[ "$(readlink "/proc/$new_pid/exe")" = "$work/apps/Korvan.app/Contents/MacOS/korvan" ] ||
    fail "the restarted process does not run the installed bundle"
ls -A "$work/apps" | grep -vx -e Korvan.app -e data && fail "left-overs beside the bundle"
echo "update test passed"
