#!/usr/bin/env bash
# The include check refuses each way around a layer view in a small tree of bad includes, and
# passes the one file that points down.
#   layers_refused.sh PROJECT_DIR
set -uo pipefail
root=$1
out=$(cmake -DSOURCE_DIR="$root/tests/data/layers" -P "$root/cmake/check_layers.cmake" 2>&1)
status=$?
fail=0
if [[ $status -eq 0 ]]; then
  echo "the check passed a tree of bad includes"; fail=1
fi
for expected in \
  'core/walks_out.h: #include "core/frame/../../screens/home/home_controller.h": walks out' \
  'core/relative.h: #include "scenes.h": not rooted at a layer folder' \
  'services/points_up.h: #include "activities/framework/question_controller.h": activities is not visible from services' \
  'activities/speaks_sdl.cpp: #include <SDL.h>: a back end'"'"'s library' \
  'platform/reaches_back_end.h: #include "platform/sdl/frontend.h": platform/sdl is not visible from platform'; do
  if ! grep -qF -- "$expected" <<<"$out"; then
    echo "not refused: $expected"; fail=1
  fi
done
if grep -q 'screens/fine.h' <<<"$out"; then
  echo "a downward include was refused"; fail=1
fi
[[ $fail -eq 0 ]] || { printf '%s\n' "$out"; exit 1; }
echo "every way around a layer view is refused"
