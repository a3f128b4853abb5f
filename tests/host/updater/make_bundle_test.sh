#!/usr/bin/env bash
# tools/make_bundle.sh lays out Korvan.app from the built game: the binary unchanged in
# Contents/MacOS, a valid Info.plist naming it with the binary's version, the desktop icons in
# Contents/Resources/icons/hicolor, an older bundle replaced, and a missing binary refused
# without touching the output.
# Usage: make_bundle_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
make_bundle=$1/tools/make_bundle.sh
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# The string value of a key in the bundle's property list.
plist_value() {
    xmllint --xpath "string(/plist/dict/key[.='$1']/following-sibling::*[1][self::string])" \
        "$work/out dir/Korvan.app/Contents/Info.plist"
}

version=$(env -u DISPLAY "$build/korvan" --version)
version=${version#korvan }

# An older bundle with a stray file: the new one replaces it whole.
mkdir -p "$work/out dir/Korvan.app/Contents/MacOS"
touch "$work/out dir/Korvan.app/Contents/stray"
"$make_bundle" "$build" "$work/out dir" >/dev/null || fail "make_bundle.sh failed"

bundle=$work/out\ dir/Korvan.app
[ "$(cd "$work/out dir" && ls -A)" = "Korvan.app" ] || fail "other files beside the bundle"
[ "$(cd "$bundle" && find . -path ./Contents/Resources/icons/hicolor -prune -o -print | sort |
    tr '\n' ' ')" = ". ./Contents ./Contents/Info.plist ./Contents/MacOS ./Contents/MacOS/korvan \
./Contents/Resources ./Contents/Resources/icons " ] ||
    fail "layout: $(cd "$bundle" && find . | sort | tr '\n' ' ')"
diff -r "$build/icons/hicolor" "$bundle/Contents/Resources/icons/hicolor" ||
    fail "the bundle's icons differ from the ones the build drew"
cmp -s "$build/korvan" "$bundle/Contents/MacOS/korvan" || fail "the binary differs"
[ -x "$bundle/Contents/MacOS/korvan" ] || fail "the binary is not executable"
[ "$(env -u DISPLAY "$bundle/Contents/MacOS/korvan" --version)" = "korvan $version" ] ||
    fail "the bundled binary does not run"

xmllint --noout "$bundle/Contents/Info.plist" || fail "Info.plist is not well-formed XML"
[ "$(plist_value CFBundleExecutable)" = korvan ] || fail "CFBundleExecutable"
[ "$(plist_value CFBundleIdentifier)" = com.korvan.app ] || fail "CFBundleIdentifier"
[ "$(plist_value CFBundleShortVersionString)" = "$version" ] || fail "CFBundleShortVersionString"
[ "$(plist_value CFBundleVersion)" = "$version" ] || fail "CFBundleVersion"
[ "$(plist_value CFBundlePackageType)" = APPL ] || fail "CFBundlePackageType"

# No game in the build folder: refused, and the bundle already there is kept.
status=0
"$make_bundle" "$work/empty" "$work/out dir" >/dev/null 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "a missing binary was accepted"
cmp -s "$build/korvan" "$bundle/Contents/MacOS/korvan" || fail "a refused run changed the bundle"

status=0
"$make_bundle" "$build" >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "a missing argument: status $status"
echo "make_bundle test passed"
