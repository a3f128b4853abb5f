#!/usr/bin/env bash
# Lays out Korvan.app from an already built game: Contents/Info.plist naming the executable,
# Contents/MacOS/korvan, and the desktop icons the build drew in Contents/Resources/icons/hicolor.
# The version comes from the binary's own --version.
# Usage: tools/make_bundle.sh BUILD_DIR OUT_DIR
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR OUT_DIR" >&2
    exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
binary=$1/korvan
icons=$1/icons/hicolor
out=$2

[ -x "$binary" ] || { echo "$0: no built game at $binary" >&2; exit 1; }
[ -d "$icons" ] || { echo "$0: no desktop icons at $icons (target desktop_icons)" >&2; exit 1; }
version_line=$(env -u DISPLAY -u WAYLAND_DISPLAY "$binary" --version) ||
    { echo "$0: $binary --version failed" >&2; exit 1; }
version=${version_line#korvan }
# Only version characters, so the text needs no escaping in the property list or for sed.
if [ "$version_line" = "$version" ] || ! [[ $version =~ ^[0-9A-Za-z.+-]+$ ]]; then
    echo "$0: unexpected version line from $binary: $version_line" >&2
    exit 1
fi

mkdir -p "$out"
# Built beside the old bundle and swapped in at the end, so a failure leaves no half bundle.
staging=$(mktemp -d "$out/.Korvan.app.XXXXXX")
trap 'rm -rf "$staging"' EXIT
mkdir -p "$staging/Contents/MacOS"
cp "$binary" "$staging/Contents/MacOS/korvan"
chmod 755 "$staging/Contents/MacOS/korvan"
sed "s/@BUNDLE_VERSION@/$version/g" "$top/tools/bundle/Info.plist.in" >"$staging/Contents/Info.plist"
mkdir -p "$staging/Contents/Resources/icons"
cp -R "$icons" "$staging/Contents/Resources/icons/"
chmod 755 "$staging"
rm -rf "$out/Korvan.app"
mv "$staging" "$out/Korvan.app"
echo "$out/Korvan.app ($version)"
