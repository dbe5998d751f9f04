#!/usr/bin/env bash
# Checks the formatting, then builds the game and its tests twice, plain and with the address and
# undefined-behaviour sanitizers, runs the whole test suite on both builds, and fuzzes the network
# parsers briefly. Then the browser build and its test in headless Chromium, in CI (CI set), with
# NUMBLOOM_WEB=1, or when a browser build already exists; NUMBLOOM_WEB=0 leaves them out. Its
# libraries build once (some minutes) and are kept in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh
bash tools/check_format.sh
for preset in default asan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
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
