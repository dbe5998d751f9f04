#!/usr/bin/env bash
# Runs one headless script as a black-box test of the game executable.
#   run.sh NUMBLOOM SCRIPT
# Header comments in the script choose how the game starts:
#   # scene: NAME     the scene to open (default: the first scene)
#   # seed: N         the random seed (default 1)
#   # prefs: fresh    start from an empty preference file kept in a temporary folder
# Files a script names (push payloads, screenshots) are relative to the project root.
set -euo pipefail
exe=$(realpath "$1")
script=$(realpath "$2")
cd "$(dirname "$script")/../.."
scene=$(sed -n 's/^# scene: *//p' "$script" | head -n 1)
seed=$(sed -n 's/^# seed: *//p' "$script" | head -n 1)
args=(--headless --seed "${seed:-1}" --script "$script" --trace -)
[ -n "$scene" ] && args+=(--scene "$scene")
if grep -q '^# prefs: fresh' "$script"; then
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  args+=(--prefs "$dir/prefs.json")
fi
exec "$exe" "${args[@]}"
