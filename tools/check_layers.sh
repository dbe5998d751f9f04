#!/usr/bin/env bash
# The build compiles each layer against a view of the tree that holds only the folders it may
# use; this catches the one thing a view cannot: a direct include of SDL's own headers, which sit
# on the system's include path. Only the SDL front end (platform/sdl) and the top target may.
#   check_layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"
bad=$(grep -rnE '^\s*#\s*include\s*[<"](SDL2?/)?SDL[A-Za-z0-9_]*\.h[>"]' \
        platform app activities practice parental services 2>/dev/null \
      | grep -vE '^platform/sdl/|^app/(launch\.cpp|main\.cpp|catalogue/)' || true)
if [[ -n $bad ]]; then
  printf 'check_layers.sh: SDL is included outside the front end and the top target:\n%s\n' "$bad" >&2
  exit 1
fi
echo "check_layers.sh: layers hold"
