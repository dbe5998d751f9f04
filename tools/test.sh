#!/usr/bin/env bash
# Checks the formatting, then builds the game and its tests twice, plain and with the address and
# undefined-behaviour sanitizers, and runs the whole test suite on both builds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh
bash tools/check_format.sh
for preset in default asan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
