#!/usr/bin/env bash
# The real binary, run from a folder whose name needs quoting in a desktop entry, turns its
# autostart entry on, off and on again in a temporary config folder: each step says what it did,
# opens no window, and the entry names that binary in a form desktop-file-validate accepts.
# Usage: autostart_test.sh KORVAN
set -euo pipefail
korvan=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (tools/setup.sh)"

folder="$work/it's \"a\" \$dir %u"
mkdir -p "$folder"
cp "$korvan" "$folder/korvan"
config="$work/config home"
entry="$config/autostart/com.korvan.app.desktop"
# What the entry's Exec must hold for $folder/korvan: quoted, with '"' and '$' escaped by a
# backslash that the value's own escaping doubles, and '%' doubled.
expected_exec="Exec=\"$work/it's \\\\\"a\\\\\" \\\\\$dir %%u/korvan\""

# Runs the copy with no display; sets status, out and err.
run() {
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_CONFIG_HOME="$config" \
        XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" timeout 20 "$folder/korvan" "$@" \
        >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -ne 124 ] || fail "$* still running after 20 s"
}

# step ARGUMENT WORDS PRESENT: runs --autostart ARGUMENT, expects WORDS in what it printed and
# the entry present (yes) or absent (no).
step() {
    run --autostart "$1"
    [ "$status" -eq 0 ] || fail "--autostart $1: status $status: $(cat "$work/err")"
    grep -q -F -e "$2" "$work/out" || fail "--autostart $1 printed: $(cat "$work/out")"
    grep -q -F -e "$entry" "$work/out" || fail "--autostart $1 does not name $entry"
    if [ "$3" = yes ]; then
        grep -q -x -F -e "$expected_exec" "$entry" || fail "entry holds: $(cat "$entry")"
        desktop-file-validate "$entry" || fail "desktop-file-validate refused: $(cat "$entry")"
    else
        [ ! -e "$entry" ] || fail "--autostart $1 left $entry"
    fi
}

step off "does not start" no
step on "now starts" yes
step on "already starts" yes
step off "no longer starts" no
step off "does not start" no
step on "now starts" yes
[ "$(ls -A "$config/autostart")" = com.korvan.app.desktop ] ||
    fail "more than the entry in the autostart folder: $(ls -A "$config/autostart")"

run --autostart maybe
[ "$status" -eq 2 ] || fail "--autostart maybe: status $status"
[ "$(head -n 1 "$work/err")" = "korvan: --autostart takes 'on' or 'off'" ] ||
    fail "--autostart maybe said: $(cat "$work/err")"

# A folder in the entry's place: a clear error and status 1, the folder untouched.
rm "$entry"
mkdir "$entry"
run --autostart on
[ "$status" -eq 1 ] || fail "entry is a folder: status $status"
grep -q "korvan: cannot turn autostart on" "$work/err" || fail "entry is a folder: $(cat "$work/err")"
[ -d "$entry" ] || fail "the folder in the entry's place is gone"

[ ! -e "$work/data" ] || fail "the data folder was touched: $(find "$work/data")"
echo "autostart test passed"
