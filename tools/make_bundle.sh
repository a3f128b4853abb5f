#!/usr/bin/env bash
# Lays out Korvan.app from an already built game: Contents/Info.plist naming the executable,
# Contents/MacOS/korvan. The version comes from the binary's own --version.
# Usage: tools/make_bundle.sh BUILD_DIR OUT_DIR
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR OUT_DIR" >&2
    exit 2
fi
binary=$1/korvan
out=$2

[ -x "$binary" ] || { echo "$0: no built game at $binary" >&2; exit 1; }
version_line=$(env -u DISPLAY -u WAYLAND_DISPLAY "$binary" --version) ||
    { echo "$0: $binary --version failed" >&2; exit 1; }
version=${version_line#korvan }
# Only version characters, so the text needs no escaping in the property list.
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
cat >"$staging/Contents/Info.plist" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleDevelopmentRegion</key>
	<string>en</string>
	<key>CFBundleExecutable</key>
	<string>korvan</string>
	<key>CFBundleIdentifier</key>
	<string>com.korvan.app</string>
	<key>CFBundleInfoDictionaryVersion</key>
	<string>6.0</string>
	<key>CFBundleName</key>
	<string>Korvan</string>
	<key>CFBundlePackageType</key>
	<string>APPL</string>
	<key>CFBundleShortVersionString</key>
	<string>$version</string>
	<key>CFBundleVersion</key>
	<string>$version</string>
</dict>
</plist>
EOF
chmod 755 "$staging"
rm -rf "$out/Korvan.app"
mv "$staging" "$out/Korvan.app"
echo "$out/Korvan.app ($version)"
