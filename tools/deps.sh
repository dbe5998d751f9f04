#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the asset pipeline need.
# Skips the package manager entirely when everything is already there. Extra package names on the
# command line are installed too (the browser build adds its toolchain and browser).
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang
  libgtest-dev libbenchmark-dev nlohmann-json3-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  clang-format
  libcurl4-openssl-dev libcpp-httplib-dev libmosquitto-dev mosquitto libnotify-dev libssl-dev zlib1g-dev
  librsvg2-bin flite sox libsox-fmt-all vorbis-tools fonts-sil-andika
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
