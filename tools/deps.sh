#!/usr/bin/env bash
# Installs the Debian packages that the game needs, in two sets:
#   tools/deps.sh --run [PACKAGE...]   building and playing the game: compiler, libraries, and the
#                                      asset pipeline's tools (nothing from the network but these)
#   tools/deps.sh [PACKAGE...]         all of that and the test tool chain: test and benchmark
#                                      libraries, a broker, the package and metadata checkers, a
#                                      virtual display, npm for the browser test
# Skips the package manager entirely when everything is already there. Extra package names on the
# command line are installed too (the browser build adds its toolchain and browser).
set -euo pipefail

run=(
  build-essential cmake pkg-config nlohmann-json3-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libpixman-1-dev libpng-dev
  libcurl4-openssl-dev libmosquitto-dev libnotify-dev libssl-dev
  # The asset pipeline: voices, sounds, pictures, text outlines, loudness (node without modules).
  librsvg2-bin flite sox libsox-fmt-all vorbis-tools fonts-sil-andika python3-fonttools
)
test=(
  clang clang-format libgtest-dev libbenchmark-dev libcpp-httplib-dev mosquitto zlib1g-dev
  # The package check: a .deb, its linter, the desktop entry's and metainfo's validators, a window
  # without a desktop.
  dpkg-dev file fakeroot lintian desktop-file-utils appstream xvfb xauth xdotool x11-utils
)

packages=("${run[@]}")
run_only=0
if [ "${1:-}" = --run ]; then
  run_only=1
  shift
else
  packages+=("${test[@]}")
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from elsewhere than Debian's package, with its own npm (which Debian's npm
# package conflicts with): ask for the commands, not the packages.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
if [ $run_only = 0 ] && ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
