#!/usr/bin/env bash
# Sets up the machine, builds the game and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target korvan
exec build/korvan "$@"
