#!/usr/bin/env bash
# Builds every game asset into OUT_DIR: voices, sound effects, music, images
# and fonts, from the manifests in assets/.
#
#   tools/assets/build.sh OUT_DIR
#
# Reads nothing from the network: every input is in the repository or in one of these Debian
# packages (tools/deps.sh installs them):
#   apt-get install -y librsvg2-bin flite sox libsox-fmt-all vorbis-tools fonts-sil-andika \
#     python3-fonttools nodejs
#
# Same inputs give the same bytes (sox -R, fixed Ogg serials, no timestamps).
# Each output carries a stamp with a hash of everything it is made from, so a
# second run redoes only what changed. ASSET_JOBS=N caps the parallel jobs.
set -euo pipefail

die() { printf 'build.sh: error: %s\n' "$*" >&2; exit 1; }
note() { printf 'build.sh: %s\n' "$*"; }

[[ $# -eq 1 && -n $1 ]] || die "usage: build.sh OUT_DIR"

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
ASSETS=$ROOT/assets
LIB=$HERE/lib
mkdir -p "$1"
OUT=$(cd "$1" && pwd)
STAMPS=$OUT/.stamps
JOBS=${ASSET_JOBS:-$(nproc 2>/dev/null || echo 2)}
export LC_ALL=C

# --- tools -----------------------------------------------------------------
declare -A pkg_of=(
  [flite]=flite [sox]=sox [soxi]=sox [oggenc]=vorbis-tools
  [rsvg-convert]=librsvg2-bin [node]=nodejs
  [sha256sum]=coreutils [od]=coreutils [xargs]=findutils
)
missing=()
for t in "${!pkg_of[@]}"; do
  command -v "$t" >/dev/null 2>&1 || missing+=("$t (Debian package ${pkg_of[$t]})")
done
((${#missing[@]} == 0)) || die "missing tools: ${missing[*]}"
sox -h 2>/dev/null | grep -A3 '^AUDIO FILE FORMATS' | grep -qw ogg \
  || die "sox cannot read Ogg Vorbis; install libsox-fmt-all"
voices=$(flite -lv)
for v in kal16 slt; do
  grep -qw "$v" <<<"$voices" || die "flite has no '$v' voice (Debian package flite)"
done
ANDIKA_DIR=""
for d in /usr/share/fonts/truetype/andika /usr/share/fonts/truetype/fonts-sil-andika; do
  [[ -f $d/Andika-Bold.ttf && -f $d/Andika-Regular.ttf ]] && { ANDIKA_DIR=$d; break; }
done
if [[ -z $ANDIKA_DIR ]] && command -v fc-match >/dev/null 2>&1; then
  f=$(fc-match -f '%{file}' 'Andika:bold' 2>/dev/null || true)
  [[ $(basename "$f") == Andika-Bold.ttf ]] && ANDIKA_DIR=$(dirname "$f")
fi
[[ -n $ANDIKA_DIR ]] || die "Andika fonts not found; install fonts-sil-andika"
export ANDIKA_DIR
# Debian's fontTools turns text into outlines; a python3 of another origin earlier on PATH may
# lack it, so the system's is tried too.
PYTHON=""
for p in python3 /usr/bin/python3; do
  if "$p" -c 'import fontTools' 2>/dev/null; then PYTHON=$(command -v "$p"); break; fi
done
[[ -n $PYTHON ]] || die "python3 with fontTools not found; install python3-fonttools"
export PYTHON

hash() { sha256sum | cut -c1-64; }
fhash() { sha256sum "$@" | cut -c1-64; }

# Any tool upgrade may change the bytes, so its version is part of every key.
TOOLS_KEY=$( { flite --version; sox --version; oggenc --version; rsvg-convert --version; node --version
  "$PYTHON" -c 'import sys, fontTools; print(sys.version, fontTools.version)'; } 2>&1 | hash)

# The emoji artwork the game uses is checked in (assets/emoji, with its licence).
EMOJI=$ASSETS/emoji

mkdir -p "$OUT/audio" "$OUT/images" "$OUT/fonts" "$STAMPS/audio" "$STAMPS/images"

# A file that did not change keeps its time, so that what is made from the assets (the
# screenshots of the build) is not made again.
keep_or_replace() { # FILE (the new text is in FILE.tmp)
  if cmp -s "$1.tmp" "$1"; then rm -f "$1.tmp"; else mv "$1.tmp" "$1"; fi
}

# stale KEY STAMP OUTPUT: true when OUTPUT must be (re)made.
stale() { [[ ! -f $3 || ! -f $2 || $(<"$2") != "$1" ]]; }

# Runs NUL-separated argument groups of N through a worker, in parallel.
run_jobs() { # N WORKER < args
  local n=$1 worker=$2
  xargs -0 -r -n "$n" -P "$JOBS" bash "$worker" || die "some ${worker##*/} jobs failed (see above)"
}

# Reads a TSV manifest without its header, skipping blank lines.
rows() { tail -n +2 "$1" | grep -v '^[[:space:]]*$' || true; }

# --- voices --------------------------------------------------------------------
# The mix and the meter shape every clip, voices and sounds alike.
mix_key=$(cat "$LIB/common.sh" "$LIB/mix.sh" "$HERE/loudness.js" | hash)
voice_key=$(printf '%s\0' "$mix_key" "$(cat "$LIB/voice.sh" "$HERE/voice_stats.js")" | hash)
declare -A clip_ids=()
todo=0
: >"$STAMPS/voice.jobs"
while IFS=$'\t' read -r id voice words; do
  [[ $id =~ ^[a-z0-9_]+$ ]] || die "voices.tsv: bad id '$id'"
  [[ $voice == boy || $voice == girl ]] || die "voices.tsv: $id: voice must be boy or girl"
  [[ -n $words ]] || die "voices.tsv: $id: no words"
  [[ -z ${clip_ids[$id]:-} ]] || die "duplicate clip id $id"
  clip_ids[$id]=voice
  key=$(printf '%s\0' "$TOOLS_KEY" "$voice_key" "$voice" "$words" | hash)
  if stale "$key" "$STAMPS/audio/$id.key" "$OUT/audio/$id.ogg"; then
    printf '%s\0' "$OUT/audio/$id.ogg" "$STAMPS/audio/$id" "$key" "$voice" "$words" >>"$STAMPS/voice.jobs"
    todo=$((todo + 1))
  fi
done < <(rows "$ASSETS/voices.tsv")
note "voices: $todo of ${#clip_ids[@]} to make"
run_jobs 5 "$LIB/voice.sh" <"$STAMPS/voice.jobs"

# --- sound effects and music ---------------------------------------------------
# A sound depends on its own recipe in sfx.sh and the shared helpers there,
# not on the other recipes.
recipe_of() { # ID
  awk -v want="sfx_$1() {" '/^sfx_[a-z0-9_]+\(\) \{/ { inside = 1; mine = ($0 == want) }
    !inside || mine { print }
    inside && /^}/ { inside = 0 }' "$LIB/sfx.sh"
}
todo=0
n_sfx=0
: >"$STAMPS/sfx.jobs"
while IFS=$'\t' read -r id lufs _; do
  [[ $id =~ ^[a-z0-9_]+$ ]] || die "sounds.tsv: bad id '$id'"
  [[ $lufs =~ ^-[0-9]+(\.[0-9]+)?$ ]] || die "sounds.tsv: $id: loudness must be negative LUFS, not '$lufs'"
  [[ -z ${clip_ids[$id]:-} ]] || die "duplicate clip id $id"
  clip_ids[$id]=sfx
  n_sfx=$((n_sfx + 1))
  # The farewell jingle speaks, so it follows that voice clip.
  dep=""
  if [[ $id == bye_bye ]]; then
    [[ -f $STAMPS/audio/bye_bye_voice.key ]] || die "bye_bye needs the bye_bye_voice clip in voices.tsv"
    dep=$(<"$STAMPS/audio/bye_bye_voice.key")
  fi
  key=$(printf '%s\0' "$TOOLS_KEY" "$mix_key" "$(recipe_of "$id")" "$id" "$lufs" "$dep" | hash)
  if stale "$key" "$STAMPS/audio/$id.key" "$OUT/audio/$id.ogg"; then
    printf '%s\0' "$OUT/audio/$id.ogg" "$STAMPS/audio/$id" "$key" "$id" "$OUT/audio" "$lufs" >>"$STAMPS/sfx.jobs"
    todo=$((todo + 1))
  fi
done < <(rows "$ASSETS/sounds.tsv")
note "sounds: $todo of $n_sfx to make"
run_jobs 6 "$LIB/sfx.sh" <"$STAMPS/sfx.jobs"

# Clips dropped from the manifests must not linger in the output.
for f in "$OUT"/audio/*.ogg; do
  [[ -e $f ]] || continue
  id=$(basename "$f" .ogg)
  [[ -n ${clip_ids[$id]:-} ]] || { note "removing stale clip $id"; rm -f "$f" "$STAMPS/audio/$id".*; }
done

{
  printf 'id\tduration_ms\n'
  for id in "${!clip_ids[@]}"; do
    printf '%s\t%s\n' "$id" "$(<"$STAMPS/audio/$id.ms")"
  done | sort
} >"$OUT/audio/index.tsv.tmp"
keep_or_replace "$OUT/audio/index.tsv"

# --- images ------------------------------------------------------------------
image_key=$(cat "$LIB/common.sh" "$LIB/image.sh" "$HERE/svg-prep.py" | hash)
font_key=$(cat "$ANDIKA_DIR/Andika-Bold.ttf" "$ANDIKA_DIR/Andika-Regular.ttf" | hash)
declare -A image_names=()
todo=0
: >"$STAMPS/image.jobs"
while IFS=$'\t' read -r name source width height options; do
  [[ $name =~ ^[a-z0-9_]+$ ]] || die "images.tsv: bad name '$name'"
  [[ -z ${image_names[$name]:-} ]] || die "duplicate image name $name"
  [[ $width =~ ^[0-9]+$ && $height =~ ^[0-9]+$ ]] || die "images.tsv: $name: bad size"
  case $source in
    emoji:*) svg=$EMOJI/${source#emoji:}.svg ;;
    art:*) svg=$ASSETS/art/${source#art:}.svg ;;
    *) die "images.tsv: $name: source must be emoji:NAME or art:NAME" ;;
  esac
  [[ -f $svg ]] || die "images.tsv: $name: no such picture $svg"
  image_names[$name]=1
  key=$(printf '%s\0' "$TOOLS_KEY" "$image_key" "$font_key" "$(fhash "$svg")" "$width" "$height" "$options" | hash)
  if stale "$key" "$STAMPS/images/$name.key" "$OUT/images/$name.png"; then
    printf '%s\0' "$OUT/images/$name.png" "$STAMPS/images/$name" "$key" "$svg" "$width" "$height" "$options" >>"$STAMPS/image.jobs"
    todo=$((todo + 1))
  fi
done < <(rows "$ASSETS/images.tsv")
note "images: $todo of ${#image_names[@]} to make"
run_jobs 7 "$LIB/image.sh" <"$STAMPS/image.jobs"

for f in "$OUT"/images/*.png; do
  [[ -e $f ]] || continue
  name=$(basename "$f" .png)
  [[ -n ${image_names[$name]:-} ]] || { note "removing stale image $name"; rm -f "$f" "$STAMPS/images/$name".*; }
done

# The index holds the sizes read back from the PNG headers, not the wishes.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d\t%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }
{
  printf 'name\twidth\theight\n'
  for name in "${!image_names[@]}"; do
    printf '%s\t%s\n' "$name" "$(png_size "$OUT/images/$name.png")"
  done | sort
} >"$OUT/images/index.tsv.tmp"
keep_or_replace "$OUT/images/index.tsv"

# --- fonts -------------------------------------------------------------------
for f in Andika-Bold.ttf Andika-Regular.ttf; do
  cmp -s "$ANDIKA_DIR/$f" "$OUT/fonts/$f" || cp "$ANDIKA_DIR/$f" "$OUT/fonts/$f"
done

# One key for everything built: it changes (and only then) when any output does.
{ cat "$STAMPS"/audio/*.key "$STAMPS"/images/*.key; fhash "$OUT"/fonts/*.ttf; } | hash >"$STAMPS/all.key.tmp"
keep_or_replace "$STAMPS/all.key"
rm -f "$STAMPS"/*.jobs
note "done: ${#clip_ids[@]} clips, ${#image_names[@]} images, 2 fonts in $OUT"
