#!/usr/bin/env bash
# Makes the browser build's copy of the game's assets, smaller to download than the desktop's:
# pictures as palette PNGs where that keeps them looking the same (pngquant, only when the result
# is smaller and close to the original), voices at the 16 kHz their speech synthesis makes (the
# desktop's are resampled to 22.05 kHz), fonts cut down to the Latin letters and signs the game
# writes with. Everything else is copied as it is. Each output carries a stamp of what it is made
# from, so later runs redo only what changed; DST/.stamps/changed is touched when anything did.
#
#   bash tools/web/assets.sh SRC DST        (SRC: the built assets; WEB_JOBS=N, default 4)
set -euo pipefail

src=${1:?usage: assets.sh SRC DST}
dst=${2:?usage: assets.sh SRC DST}
root=$(cd "$(dirname "$0")/../.." && pwd)
for tool in pngquant pyftsubset sox oggenc; do
  command -v "$tool" >/dev/null || {
    echo "assets.sh: $tool missing (bash tools/deps.sh pngquant fonttools sox vorbis-tools)" >&2
    exit 1
  }
done
src=$(cd "$src" && pwd)
mkdir -p "$dst/.stamps"
dst=$(cd "$dst" && pwd)

# Raise when a recipe below changes; the tools' versions are part of every stamp too.
recipe=1
tools=$( { pngquant --version; pyftsubset --help 2>&1 | head -n 1; python3 -c 'import fontTools; print(fontTools.version)'; sox --version; oggenc --version; } 2>&1 | sha256sum | cut -c1-16)
# The voice clips, by name: they are speech, made at 16 kHz.
voices=$(tail -n +2 "$root/assets/voices.tsv" | cut -f1 | grep -v '^$' | sed 's/$/.ogg/' | tr '\n' ' ')
export src dst recipe tools voices

make_one() {
  local rel=$1 in="$src/$1" out="$dst/$1" stamp="$dst/.stamps/$1.key"
  local key
  key="$recipe $tools $(sha256sum "$in" | cut -c1-64)"
  if [[ -f $out && -f $stamp && $(<"$stamp") == "$key" ]]; then return 0; fi
  mkdir -p "$(dirname "$out")" "$(dirname "$stamp")"
  local tmp="$out.tmp"
  rm -f "$tmp"
  case "$rel" in
    *.png)
      # 99: the quality asked for cannot be had; 98: it would not be smaller. Either way, the
      # original.
      pngquant --quality=85-100 --speed 1 --strip --skip-if-larger --output "$tmp" -- "$in" ||
        cp "$in" "$tmp"
      ;;
    audio/*.ogg)
      if [[ " $voices " == *" ${rel#audio/} "* ]]; then
        sox -R "$in" -r 16000 -t wav - | oggenc -Q -q 1 --serial 1 -o "$tmp" -
      else
        cp "$in" "$tmp"
      fi
      ;;
    *.ttf)
      pyftsubset "$in" --output-file="$tmp" --layout-features='*' \
        --unicodes='U+0020-007E,U+00A0-017F,U+0300-036F,U+2000-206F,U+20AC,U+2122,U+2190-2193,U+2212,U+2713,U+2715,U+FFFD' \
        2> >(grep -v "NOT subset" >&2)
      ;;
    *)
      cp "$in" "$tmp"
      ;;
  esac
  mv "$tmp" "$out"
  echo "$key" >"$stamp"
  touch "$dst/.stamps/changed"
}
export -f make_one

[[ -f $dst/.stamps/changed ]] || touch "$dst/.stamps/changed"
(cd "$src" && find . -type f ! -path './.stamps/*' ! -path './.node/*' -printf '%P\0') |
  xargs -0 -r -n 1 -P "${WEB_JOBS:-4}" bash -c 'make_one "$1"' _
# What the assets no longer have goes from the copy too.
(cd "$dst" && find . -type f ! -path './.stamps/*' -printf '%P\n') | while IFS= read -r rel; do
  if [[ ! -f $src/$rel ]]; then
    rm -f "$dst/$rel" "$dst/.stamps/$rel.key"
    touch "$dst/.stamps/changed"
  fi
done
