#!/usr/bin/env bash
# Checks the formatting, then builds the game and its tests twice, plain (with the network cut off)
# and with the address and undefined-behaviour sanitizers, runs the whole test suite on both
# builds, checks the Debian package, and fuzzes the network parsers briefly. Then the browser
# build and its test in headless Chromium, in CI (CI set), with NUMBLOOM_WEB=1, or when a browser
# build already exists; NUMBLOOM_WEB=0 leaves them out. Its libraries build once (some minutes)
# and are kept in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh
bash tools/check_format.sh
# The build reads nothing from the network: the first one runs with none at all (a network
# namespace of its own needs root).
offline=()
if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
  offline=(unshare -n)
  echo "test.sh: building the default preset with the network cut off (unshare -n)"
else
  echo "test.sh: not root, so the build keeps the network (unshare -n needs root)"
fi
for preset in default asan; do
  "${offline[@]}" cmake --preset "$preset"
  "${offline[@]}" cmake --build --preset "$preset"
  offline=()
  ctest --preset "$preset"
done
# The Debian package of the default build: lintian, the desktop validators, install, play, remove.
bash tools/check_package.sh build/default
# The parsers of what comes from the network, fuzzed for a bounded time.
bash tools/fuzz.sh 20

web=${NUMBLOOM_WEB:-}
if [ -z "$web" ]; then
  web=0
  if [ -n "${CI:-}" ] || [ -f build/web/app/numbloom.wasm ]; then web=1; fi
fi
if [ "$web" = 1 ]; then
  bash tools/web/build.sh
  bash tools/web/test.sh
fi
