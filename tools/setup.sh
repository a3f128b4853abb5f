#!/usr/bin/env bash
# Installs everything the build, the game and the tests need on Debian 12, then fetches the
# pixel font. Safe to run again: it does nothing and prints nothing when all is in place.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

packages=(
    cmake ninja-build ccache g++ clang libclang-rt-14-dev clang-format pkg-config git
    ca-certificates
    libsdl2-dev libsdl2-mixer-dev libmpg123-dev
    libcairo2-dev libpixman-1-dev libfreetype-dev libfontconfig-dev fontconfig fonts-liberation2
    libasio-dev nlohmann-json3-dev libbrotli-dev brotli
    libx11-dev libxi-dev
    libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols libglib2.0-dev
    libcurl4-openssl-dev libssl-dev openssl libsodium-dev minisign libarchive-dev libplist-dev
    libmp3lame-dev libpng-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb openbox xdotool x11-utils wmctrl imagemagick valgrind libxml2-utils zenity
    desktop-file-utils strace jq
    sway foot wtype xwayland mutter dbus-daemon python3-gi procps
)
# npm ships with the machine's Node.js on some images; only ask Debian for it when absent.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    line="apt-get install -y --no-install-recommends ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        echo "Some packages are missing. Run as root:" >&2
        echo "  apt-get update && $line" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >/dev/null
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The font is the one piece that does not come from Debian: the npm package's latin face.
font_version=5.3.0
font_dir="$top/assets/fonts"
if [ ! -s "$font_dir/PressStart2P.woff2" ] || [ ! -s "$font_dir/OFL.txt" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    (cd "$work" && npm pack --silent "@fontsource/press-start-2p@$font_version" >/dev/null)
    tar -xzf "$work"/*.tgz -C "$work"
    mkdir -p "$font_dir"
    cp "$work/package/files/press-start-2p-latin-400-normal.woff2" "$font_dir/PressStart2P.woff2"
    cp "$work/package/LICENSE" "$font_dir/OFL.txt"
fi
