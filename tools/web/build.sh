#!/usr/bin/env bash
# Builds the game for web browsers into build/web/app: index.html, page.js, numbloom.js, .wasm and
# .data (the assets). The first run also builds SDL2 and friends for the browser (tools/web/deps.sh,
# several minutes, kept in build/web-deps); later runs rebuild only what changed.
#
#   bash tools/web/build.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/web/env.sh

bash tools/deps.sh emscripten dpkg-dev pngquant fonttools
bash tools/web/deps.sh
# The assets are the same for every build: reuse the desktop build's instead of making them again.
if [ ! -d build/web/assets ] && [ -d build/default/assets ]; then
  mkdir -p build/web
  cp -a build/default/assets build/web/
fi
cmake --preset web -DNUMBLOOM_WEB_PREFIX="$web_prefix"
cmake --build --preset web
echo "build.sh: the page is in build/web/app (serve it with: bash tools/web/serve.sh)"
