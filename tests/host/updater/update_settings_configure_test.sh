#!/usr/bin/env bash
# Configures the project with update settings, without building it: an endpoint that is not https
# is refused with the updater's own sentence, accepted values, quotes and backslashes included,
# reach the generated source as valid C++, and the platform key names this machine.
# Usage: update_settings_configure_test.sh SOURCE_DIR CXX
set -euo pipefail
source_dir=$1
cxx=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

configure() {
    rm -rf "$work/build"
    cmake -S "$source_dir" -B "$work/build" -G Ninja "$@" >"$work/log" 2>&1
}

for endpoint in http://example.test/latest.json ftp://example.test/latest.json \
    example.test/latest.json; do
    ! configure -DKORVAN_UPDATE_ENDPOINT="$endpoint" || fail "$endpoint accepted"
    grep -q 'The configured updater endpoint must use a secure protocol like `https`.' \
        "$work/log" || fail "$endpoint refused without the reason: $(tail -5 "$work/log")"
done

configure -DKORVAN_UPDATE_ENDPOINT='HTTPS://example.test/a"b\c/latest.json' \
    -DKORVAN_UPDATE_PUBLIC_KEY=key -DKORVAN_VERSION=0.1.14 ||
    fail "https refused: $(tail -5 "$work/log")"
generated=$work/build/host/updater/update_settings.cpp
grep -qF '.endpoint = "HTTPS://example.test/a\"b\\c/latest.json",' "$generated" ||
    fail "endpoint not kept: $(cat "$generated")"
grep -qF '.version = "0.1.14",' "$generated" || fail "version not kept: $(cat "$generated")"
# The platform key names the machine built for, here this one, for the game and release.sh alike.
arch=$(uname -m)
grep -qF ".arch = \"$arch\"," "$generated" || fail "arch is not $arch: $(cat "$generated")"
[ "$(cat "$work/build/update-platform-key")" = "linux-$arch" ] ||
    fail "release.sh would name the platform $(cat "$work/build/update-platform-key" 2>&1)"
"$cxx" -std=c++20 -fsyntax-only -I "$source_dir" "$generated" || fail "generated source invalid"
echo "update settings configure test passed"
