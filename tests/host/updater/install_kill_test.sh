#!/usr/bin/env bash
# An installation killed with SIGKILL at random moments, KILLS times for each way of swapping,
# and once exactly between the steps of each swap (strace holds the process right after the
# step): afterwards, and after the next start's recovery at the latest, Korvan.app is always a
# complete v1 or v2 that starts, with nothing left beside it.
# Usage: install_kill_test.sh DRIVER [KILLS]
set -euo pipefail
driver=$1
kills=${2:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# A bundle with enough files that kills land while they are copied, swapped and removed.
make_bundle() {
    local bundle=$1 version=$2
    mkdir -p "$bundle/Contents/MacOS" "$bundle/Contents/Resources"
    printf '%s\n' "$version" >"$bundle/Contents/version"
    printf '#!/bin/sh\necho %s\n' "$version" >"$bundle/Contents/MacOS/korvan"
    chmod 755 "$bundle/Contents/MacOS/korvan"
    for i in $(seq 200); do
        head -c 4096 /dev/urandom >"$bundle/Contents/Resources/$version-$i"
    done
}
make_bundle "$work/v1" v1
make_bundle "$work/v2" v2

# The installed bundle starts and is exactly one of the two versions; nothing lies beside it.
check_installed() {
    local when=$1 version
    version=$("$work/Apps/Korvan.app/Contents/MacOS/korvan" 2>/dev/null) ||
        fail "$when: Korvan.app does not start: $(ls -A "$work/Apps")"
    case $version in v1 | v2) ;; *) fail "$when: Korvan.app runs $version" ;; esac
    diff -r "$work/$version" "$work/Apps/Korvan.app" >/dev/null ||
        fail "$when: Korvan.app is an incomplete $version"
    [ "$(ls -A "$work/Apps")" = Korvan.app ] || fail "$when: left beside it: $(ls -A "$work/Apps")"
}

recover() {
    "$driver" "$work" "$1" recover || fail "$2: the recovery failed"
}

for method in exchange journal; do
    rm -rf "$work/Apps"
    mkdir "$work/Apps"
    cp -R "$work/v1" "$work/Apps/Korvan.app"
    for kill in $(seq "$kills"); do
        "$driver" "$work" "$method" loop &
        pid=$!
        sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        recover "$method" "$method kill $kill"
        check_installed "$method kill $kill"
    done

    # Held by strace right after the swap's first step, then killed there: the exchange has put
    # the new bundle in place and the old one still lies beside it; the journal's first rename
    # has moved the old bundle aside and the new one is not in place yet.
    case $method in
        exchange) step=renameat2 when=1 ;;
        journal) step=rename when=2 ;;  # the first rename writes the journal
    esac
    before=$("$work/Apps/Korvan.app/Contents/MacOS/korvan")
    strace -f -o /dev/null -e trace="$step" -e inject="$step:delay_exit=4s:when=$when" \
        "$driver" "$work" "$method" once &
    tracer=$!
    for _ in $(seq 200); do
        case $method in
            exchange) [ "$(cat "$work/Apps/Korvan.app/Contents/version" 2>/dev/null)" != "$before" ] &&
                break ;;
            journal) [ ! -e "$work/Apps/Korvan.app" ] && break ;;
        esac
        sleep 0.05
    done
    held=$(pgrep -P "$tracer" -f bundle_install_driver || true)
    [ -n "$held" ] || fail "$method: the installation was not held between its steps"
    kill -KILL "$held"
    wait "$tracer" 2>/dev/null || true
    ls -A "$work/Apps" | grep -q '^\.korvan-update-' ||
        fail "$method: the kill did not land between the steps: $(ls -A "$work/Apps")"
    recover "$method" "$method between the steps"
    check_installed "$method between the steps"
    after=$("$work/Apps/Korvan.app/Contents/MacOS/korvan")
    [ "$after" != "$before" ] || fail "$method: the interrupted swap was not finished"
done
echo "install kill test passed"
