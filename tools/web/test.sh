#!/usr/bin/env bash
# Runs the browser test against the browser build (tools/web/build.sh makes it): Debian's headless
# Chromium, driven by puppeteer-core (installed from the lockfile into build/web-test; it fetches no
# browser), against the page served on 127.0.0.1. Screenshots land in build/web-test/shots.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ ! -f build/web/app/numbloom.wasm ]; then
  echo "web/test.sh: no browser build in build/web/app (run: bash tools/web/build.sh)" >&2
  exit 1
fi
bash tools/deps.sh chromium

# npm ci starts from nothing, so it runs only when the lockfile changed.
dir=build/web-test
lock=$(sha256sum tests/web/package-lock.json | cut -c1-16)
if [ "$(cat "$dir/node_modules/.numbloom-lock" 2>/dev/null)" != "$lock" ]; then
  mkdir -p "$dir"
  cp tests/web/package.json tests/web/package-lock.json "$dir/"
  (cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  echo "$lock" >"$dir/node_modules/.numbloom-lock"
fi
NODE_PATH="$PWD/$dir/node_modules" node --test tests/web/
