# Sourced by the browser-build scripts: the toolchain's environment and where its pieces live.
# Debian's emscripten runs its JavaScript passes on the system Node.js, with Debian's node modules
# (acorn); a Node.js from elsewhere does not look there by itself.
web_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# SDL2 and friends built for the browser, shared by every browser build of this tree.
web_deps=${NUMBLOOM_WEB_DEPS:-$web_root/build/web-deps}
web_prefix=$web_deps/prefix
# CMake runs its probe programs on Node.js; this toolchain's programs fetch their wasm by URL when
# Node.js has fetch, which fails for a file path, so they run without it.
web_emulator="$(command -v node);--no-experimental-fetch"
