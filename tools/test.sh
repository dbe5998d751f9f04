#!/usr/bin/env bash
# Builds the game and its tests twice, plain and with the address and undefined-behaviour
# sanitizers, runs the whole test suite on both builds, and fuzzes the network parsers briefly.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh
for preset in default asan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
# The parsers of what comes from the network, fuzzed for a bounded time.
bash tools/fuzz.sh 20
