#!/usr/bin/env bash
# Builds SDL2, SDL2_image (PNG), SDL2_mixer (Ogg Vorbis), SDL2_ttf and the libraries under them
# (zlib, libpng, FreeType, libogg, libvorbis) for the browser, from Debian's source packages, into
# build/web-deps/prefix. Each library is built once: a stamp holding its source version and its
# recipe (the options below and `recipe`) skips it on later runs. The toolchain's own ports would
# download; these do not.
#
#   bash tools/web/deps.sh        (NUMBLOOM_WEB_DEPS=DIR builds elsewhere; WEB_JOBS=N, default 6)
set -euo pipefail
. "$(dirname "$0")/env.sh"

command -v emcmake >/dev/null || { echo "deps.sh: emcmake missing (apt-get install emscripten)" >&2; exit 1; }
jobs=${WEB_JOBS:-6}
# Raise when the way every library is built changes (the commands in the loop below).
recipe=1
mkdir -p "$web_deps/stamps" "$web_prefix"
start=$(date +%s)

# Source package, then the CMake options of its library.
libs=(zlib libpng1.6 freetype libogg libvorbis libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf)
declare -A options=(
  [zlib]=""
  [libpng1.6]="-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=OFF"
  [freetype]="-DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON"
  [libogg]="-DINSTALL_DOCS=OFF"
  [libvorbis]=""
  [libsdl2]="-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF"
  [libsdl2-image]="-DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=OFF
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF"
  [libsdl2-mixer]="-DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF
    -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF"
  [libsdl2-ttf]="-DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF"
)

bash "$(dirname "$0")/sources.sh" "$web_deps" "${libs[@]}"

# The JSON library is headers only: Debian's copy serves the browser build as it is, inside the
# prefix so that nothing else from the host's include folder leaks in.
if [ ! -f "$web_prefix/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" ]; then
  mkdir -p "$web_prefix/include" "$web_prefix/share/cmake"
  cp -a /usr/include/nlohmann "$web_prefix/include/"
  cp -a /usr/share/cmake/nlohmann_json "$web_prefix/share/cmake/"
fi

# Runs one library's build in the background and says every 20 s how far its log has come, so a
# build of minutes never looks stuck.
with_progress() { # LIB LOG COMMAND...
  local lib=$1 log=$2 t0 pid last
  shift 2
  t0=$(date +%s)
  # A session of its own, so that an interrupt stops the whole build and not just this script.
  setsid "$@" >"$log" 2>&1 &
  pid=$!
  trap 'kill -- "-$pid" 2>/dev/null; exit 130' INT TERM
  while ! wait_for "$pid" 20; do
    last=$(tail -n 1 "$log" 2>/dev/null | tr -d '\r' | cut -c1-100)
    echo "deps.sh:   $lib: $(( $(date +%s) - t0 )) s, ${last:-starting}"
  done
  trap - INT TERM
  wait "$pid"
}
# True once PID has ended; false after SECONDS while it still runs.
wait_for() { # PID SECONDS
  local i
  for ((i = 0; i < $2; i++)); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 1
  done
  ! kill -0 "$1" 2>/dev/null
}

n=0
for lib in "${libs[@]}"; do
  n=$((n + 1))
  src="$web_deps/src/$lib"
  version=$(cd "$src" && dpkg-parsechangelog -S Version 2>/dev/null || echo unknown)
  stamp="$web_deps/stamps/$lib"
  want="$version $recipe $(echo "${options[$lib]}" | tr -s ' \n' ' ' | sha256sum | cut -c1-16)"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then continue; fi
  t0=$(date +%s)
  work="$web_deps/work/$lib"
  rm -rf "$work"
  mkdir -p "$work"
  log="$work.log"
  echo "deps.sh: [$n/${#libs[@]}] building $lib $version (log: $log)"
  if [ "$lib" = zlib ]; then
    # zlib's CMake build makes a shared and a static library of the same name; its own configure
    # makes just the static one.
    cp -a "$src/." "$work/"
    with_progress "$lib" "$log" bash -c 'cd "$1" && emconfigure ./configure --static --prefix="$2" &&
      emmake make -j"$3" install' _ "$work" "$web_prefix" "$jobs" ||
      { tail -n 30 "$log"; echo "deps.sh: $lib failed; its log: $log" >&2; exit 1; }
  else
    # shellcheck disable=SC2086
    with_progress "$lib" "$log" bash -c 'emcmake cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$3" -DCMAKE_PREFIX_PATH="$3" \
      -DCMAKE_FIND_ROOT_PATH="$3" -DZLIB_ROOT="$3" "-DCMAKE_CROSSCOMPILING_EMULATOR=$4" \
      "${@:6}" && cmake --build "$2" -j"$5" && cmake --install "$2"' \
      _ "$src" "$work" "$web_prefix" "$web_emulator" "$jobs" ${options[$lib]} ||
      { tail -n 30 "$log"; echo "deps.sh: $lib failed; its log: $log" >&2; exit 1; }
  fi
  echo "$want" >"$stamp"
  echo "deps.sh: $lib took $(( $(date +%s) - t0 )) s"
done
echo "deps.sh: browser libraries ready in $web_prefix ($(( $(date +%s) - start )) s)"
