#!/usr/bin/env bash
# A released Korvan updates itself: tools/release.sh makes 0.1.13 and 0.1.14 with a throwaway
# key and a local HTTPS server's test CA; 0.1.13 is unpacked to a temporary folder and started
# from its bundle while the server offers 0.1.14. After START the question shows; "Update"
# (Return) installs 0.1.14 and the process restarts into it; "Later" (Escape) leaves 0.1.13.
# Usage: update_test.sh SOURCE_DIR UPDATE_SERVER
top=$1
update_server=$2
source "$(dirname "$0")/e2e_lib.sh"
# SDL's X11 message boxes build a font set for a UTF-8 locale from every core font of Xvfb, which
# takes a minute or more; in the C locale they load one font and show at once.
export LC_ALL=C

mkdir -p "$work/site"
"$update_server" "$work/tls" "$work/site" >"$work/server.out" 2>"$work/server.log" &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/server.out" ] && break
    sleep 0.1
done
base_url=$(head -n1 "$work/server.out")
[ -n "$base_url" ] || fail "the update server did not start"

minisign -G -W -p "$work/update.pub" -s "$work/update.key" >/dev/null
release() {
    "$top/tools/release.sh" --version "$1" --secret-key "$work/update.key" \
        --public-key "$work/update.pub" --endpoint "$base_url/latest.json" --base-url "$base_url" \
        --out "$2" --ca-file "$work/tls/ca.pem" >>"$work/release.log" 2>&1 ||
        fail "release.sh --version $1 failed"
}
release 0.1.13 "$work/old"
release 0.1.14 "$work/site"
[ -f "$work/site/Korvan-0.1.14-linux-x86_64.app.tar.gz" ] || fail "no 0.1.14 archive"

# Installs 0.1.13 under $1, starts it from its bundle and presses START; its pid in $started.
start_installed() {
    mkdir -p "$1"
    tar -xzf "$work/old/Korvan-0.1.13-linux-x86_64.app.tar.gz" -C "$1"
    XDG_DATA_HOME=$1/data "$1/Korvan.app/Contents/MacOS/korvan" >/dev/null 2>>"$work/korvan.log" &
    started=$!
    pids+=("$started")
    window=$(korvan_window)
    [ -n "$window" ] || fail "no visible window named Korvan"
    wait_for_pixel 120 142 "255,0,0" "the title screen did not show"
    xdotool mousemove --window "$window" 120 157 click 1
}

# Answers the update question with the key $1.
answer_question() {
    local dialog
    dialog=$(window_named "Update Available" 30)
    [ -n "$dialog" ] || fail "no Update Available question"
    xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
    xdotool key "$1"
}

# "Later" first: nothing is downloaded, 0.1.13 keeps running.
start_installed "$work/later"
later=$started
answer_question Escape
sleep 1
kill -0 "$later" 2>/dev/null || fail "Later ended the game"
[ "$("$work/later/Korvan.app/Contents/MacOS/korvan" --version)" = "korvan 0.1.13" ] ||
    fail "Later changed the installed version"
[ -z "$(window_named "Update Available" 1)" ] || fail "the question is still on screen"
kill "$later"
wait "$later" 2>/dev/null || true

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
