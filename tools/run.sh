#!/usr/bin/env bash
# Builds the game alone (no tests, no benchmarks) with its assets into build/run and starts it in a
# window. Extra arguments go to the game. Installs only the packages the game needs.
set -euo pipefail
cd "$(dirname "$0")/.."

say() { printf 'run.sh: %s\n' "$*"; }

headless=0
for a in "$@"; do [ "$a" = --headless ] && headless=1; done
# Said before minutes of building, not after.
if [ "$headless" = 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  say "no display: neither DISPLAY nor WAYLAND_DISPLAY is set (the window needs one;" \
    "tools/run.sh --headless runs without)" >&2
  exit 1
fi

jobs=$(nproc 2>/dev/null || echo 2)
say "1/3 packages the game needs"
bash tools/deps.sh --run
say "2/3 building the game and its assets in build/run (the first time takes some minutes)"
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUMBLOOM_TESTS=OFF \
  -DNUMBLOOM_BENCH=OFF >/dev/null
ASSET_JOBS=$jobs cmake --build build/run -j "$jobs"
say "3/3 starting the game"
exec ./build/run/app/numbloom "$@"
