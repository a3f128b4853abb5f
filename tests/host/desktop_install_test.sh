#!/usr/bin/env bash
# `cmake --install` into a temporary DESTDIR under a prefix with a space: the bundle runs, its
# property list names the version, the icons of every theme size are there at their sizes, the
# desktop entry is valid and starts the installed bundle's executable with an icon that exists,
# and removing what the install manifest lists leaves no file behind. A prefix that an entry
# cannot quote is refused.
# Usage: desktop_install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (tools/setup.sh)"

prefix="/opt/Korvan Games"
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    fail "cmake --install failed: $(cat "$work/install.log")"
installed=$root$prefix

bundle=$installed/lib/korvan/Korvan.app
version=$(env -u DISPLAY "$build/korvan" --version)
[ "$(env -u DISPLAY "$bundle/Contents/MacOS/korvan" --version)" = "$version" ] ||
    fail "the installed bundle's executable does not run"
plist_version=$(xmllint --xpath \
    "string(/plist/dict/key[.='CFBundleVersion']/following-sibling::*[1][self::string])" \
    "$bundle/Contents/Info.plist")
[ "korvan $plist_version" = "$version" ] || fail "Info.plist names version $plist_version"

for size in 16 32 48 64 128 256; do
    for icon in "$installed/share/icons/hicolor/${size}x$size/apps/com.korvan.app.png" \
        "$bundle/Contents/Resources/icons/hicolor/${size}x$size/apps/com.korvan.app.png"; do
        [ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${size}x$size" ] ||
            fail "no ${size}x$size PNG icon at $icon"
    done
done

entry=$installed/share/applications/com.korvan.app.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate refused: $(cat "$entry")"
for line in "Name=Korvan" "Categories=Game;" "Icon=com.korvan.app" "Type=Application" \
    "Exec=\"$prefix/lib/korvan/Korvan.app/Contents/MacOS/korvan\""; do
    grep -q -x -F -e "$line" "$entry" || fail "the entry lacks '$line': $(cat "$entry")"
done

# Removal as the README describes it: every file the manifest lists, which names them without
# the DESTDIR.
sed "s|^|$root|" "$build/install_manifest.txt" | xargs -d '\n' rm -f
left=$(find "$root" -not -type d)
[ -z "$left" ] || fail "files left after removing the manifest's: $left"

status=0
DESTDIR=$work/refused cmake --install "$build" --prefix '/opt/say "hi"' >"$work/refused.log" 2>&1 ||
    status=$?
[ "$status" -ne 0 ] || fail "a prefix with a quote was installed"
grep -q "a desktop entry cannot name" "$work/refused.log" ||
    fail "the refusal does not say why: $(cat "$work/refused.log")"
echo "desktop install test passed"
