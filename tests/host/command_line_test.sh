#!/usr/bin/env bash
# The real binary answers --version, --help and an unknown option at once, without a display,
# and touches no data folder. Usage: command_line_test.sh KORVAN VERSION
set -euo pipefail
korvan=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs korvan with no display, its data folder inside $work; sets status, out and err.
run() {
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work" \
        XDG_DATA_HOME="$work/data" timeout 20 "$korvan" "$@" >"$work/out" 2>"$work/err" ||
        status=$?
    [ "$status" -ne 124 ] || fail "$* still running after 20 s"
}

run --version
[ "$status" -eq 0 ] || fail "--version: exit status $status: $(cat "$work/err")"
[ "$(cat "$work/out")" = "korvan $version" ] || fail "--version printed: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "--version wrote to stderr: $(cat "$work/err")"

run --help
[ "$status" -eq 0 ] || fail "--help: exit status $status: $(cat "$work/err")"
for name in --version --help KORVAN_SCALE KORVAN_LOG KORVAN_SEED SDL_VIDEODRIVER XDG_DATA_HOME; do
    grep -q -e "$name" "$work/out" || fail "--help does not name $name: $(cat "$work/out")"
done

run --frobnicate
[ "$status" -eq 2 ] || fail "unknown option: exit status $status"
[ "$(head -n 1 "$work/err")" = "korvan: unknown option '--frobnicate'" ] ||
    fail "unknown option said: $(cat "$work/err")"
grep -q -e '--help' "$work/err" || fail "no hint to --help: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "unknown option wrote to stdout: $(cat "$work/out")"

[ ! -e "$work/data" ] || fail "the data folder was touched: $(find "$work/data")"
echo "command-line test passed"
