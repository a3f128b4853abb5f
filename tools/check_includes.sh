#!/usr/bin/env bash
# Keeps the layers apart: the game's sources include no header of the renderer (engine/render/)
# or of the host (host/), and no header of the public scene graph (engine/scene/) includes a
# renderer header, so that game code cannot reach one through it either. Prints each offending
# line and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

found=0
# check WHAT PATTERN FILE...: reports the lines of the files that include a header PATTERN names.
check() {
    local what=$1 pattern=$2
    shift 2
    (($#)) || return 0
    if grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($pattern)" "$@"; then
        echo "check_includes: $what" >&2
        found=1
    fi
}

mapfile -t game < <(git ls-files 'game/*.cpp' 'game/*.hpp')
check "game/ includes a renderer or host header" "engine/render/|host/" "${game[@]}"
mapfile -t scene_headers < <(git ls-files 'engine/scene/*.hpp')
check "a public scene header includes a renderer header" "engine/render/" "${scene_headers[@]}"
exit "$found"
