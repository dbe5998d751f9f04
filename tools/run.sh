#!/usr/bin/env bash
# Builds the game (with its assets) and starts it in a window. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh
cmake --preset default
cmake --build --preset default
exec ./build/default/app/numbloom "$@"
