#!/usr/bin/env bash
# Runs a command on a private X display (Xvfb on a free display number) with the openbox
# window manager, then tears both down. Usage: with_display.sh COMMAND [ARGS...]
set -euo pipefail

fd_file=$(mktemp)
exec 3>"$fd_file"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
cleanup() {
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -f "$fd_file"
}
trap cleanup EXIT

for _ in $(seq 100); do
    [ -s "$fd_file" ] && break
    sleep 0.05
done
display=$(head -n1 "$fd_file")
[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
# A sanitizer build's game ignores fontconfig's own one-off leak, as the test programs do, so that
# LeakSanitizer reports only ours.
LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/.." && pwd)/lsan_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS

openbox >/dev/null 2>&1 &
wm_pid=$!
# The window manager is ready once it has claimed the screen's supporting-WM property.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
done

"$@"
