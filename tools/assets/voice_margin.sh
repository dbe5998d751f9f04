#!/usr/bin/env bash
# Measures a real mix of a question's start: how far each activity's spoken instruction stands
# above everything else that sounds while it plays (the music and the pictures' bubble pops).
#   tools/assets/voice_margin.sh GAME ASSET_DIR
# The game runs headless into each activity that asks at once (counting, compare); its trace gives when every clip starts and when the
# ducking begins. The built clips are laid out on that timeline with sox, the music and the
# effects lowered by the ducking depth once it has begun (DUCK_DB), and loudness.js measures the
# instruction and the rest over the instruction. Fails unless the instruction is MARGIN_LU above.
# Prints one line per activity: name, the instruction's LUFS, the rest's LUFS ducked and not.
set -euo pipefail
export LC_ALL=C
[[ $# -eq 2 && -x $1 && -d $2 ]] || { echo "usage: voice_margin.sh GAME ASSET_DIR" >&2; exit 2; }
GAME=$1 ASSETS=$2
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
DUCK_DB=-8 MARGIN_LU=8
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# What the trace calls a clip, and the asset it plays.
declare -A asset_of=([BGMusic]=music [BubbleEffect_Clip]=bubble [Drop_clip]=drop
  [Button_Clip]=button [count_the_obj]=count_the_obj [comp_the_obj]=comp_the_obj
  [AC_in]=ac_in [DC_in]=dc_in)
seconds_of() { awk -F'\t' -v id="$1" '$1 == id { print $2 / 1000 }' "$ASSETS/audio/index.tsv"; }
# A clip as 44.1 kHz stereo float, starting AT seconds into the mix.
lay() { # ASSET AT OUT [EFFECTS...]
  local asset=$1 at=$2 out=$3
  shift 3
  sox "$ASSETS/audio/$asset.ogg" -r 44100 -c 2 -e floating-point -b 32 "$out" "$@" pad "$at" 0
}

faults=0
for scene in Counting Compare; do
  printf 'wait 8\n' >"$TMP/script"
  "$GAME" --headless --seed 1 --scene "$scene" --script "$TMP/script" --trace "$TMP/trace" \
    >/dev/null 2>&1 || { echo "FAIL $scene: the game did not run"; faults=$((faults + 1)); continue; }
  # The instruction: the first clip of the scene's own that is an instruction.
  read -r t0 line < <(awk '$2 == "sound" && $3 == "sound" &&
    $4 ~ /^(count_the_obj|comp_the_obj|AC_in|DC_in)$/ { sub("t=", "", $1); print $1, $4; exit }' "$TMP/trace") || true
  [[ -n ${line:-} ]] || { echo "FAIL $scene: no instruction in the trace"; faults=$((faults + 1)); continue; }
  length=$(seconds_of "${asset_of[$line]}")
  duck=$(awk '$2 == "duck" && $3 == "1" { sub("t=", "", $1); t = $1 } END { print t }' "$TMP/trace")
  lay "${asset_of[$line]}" 0 "$TMP/voice.wav"
  # The music has looped since it started; the effects that start while the instruction plays.
  music_at=$(awk '$2 == "sound" && $3 == "music" { sub("t=", "", $1); print $1; exit }' "$TMP/trace")
  music_len=$(seconds_of music)
  offset=$(awk -v a="$t0" -v m="$music_at" -v l="$music_len" 'BEGIN { o = a - m; while (o >= l) o -= l; print o }')
  parts=()
  sox "$ASSETS/audio/music.ogg" -r 44100 -c 2 -e floating-point -b 32 "$TMP/music.wav" \
    repeat 1 trim "$offset" "$length"
  parts+=("$TMP/music.wav")
  n=0
  while read -r at name; do
    asset=${asset_of[$name]:-}
    [[ -n $asset ]] || { echo "FAIL $scene: unknown clip $name in the mix"; faults=$((faults + 1)); continue; }
    n=$((n + 1))
    lay "$asset" "$at" "$TMP/fx$n.wav"
    parts+=("$TMP/fx$n.wav")
  done < <(awk -v t0="$t0" -v len="$length" '$2 == "sound" && $3 == "sound" {
      t = substr($1, 3) + 0; if (t > t0 && t < t0 + len && $4 !~ /_in$|_obj$/) printf "%.3f %s\n", t - t0, $4 }' "$TMP/trace")
  inputs=()
  for p in "${parts[@]}"; do inputs+=(-v 1 "$p"); done
  if ((${#parts[@]} > 1)); then
    sox -m "${inputs[@]}" "$TMP/rest_full.wav" trim 0 "$length"
  else
    sox "${parts[0]}" "$TMP/rest_full.wav" trim 0 "$length"
  fi
  # Ducked from the moment the trace says, which is before the instruction when a line led it.
  lead=$(awk -v d="${duck:-999}" -v t0="$t0" 'BEGIN { x = d - t0; print (x < 0 ? 0 : x) }')
  sox "$TMP/rest_full.wav" "$TMP/rest_before.wav" trim 0 "$lead" 2>/dev/null || true
  sox "$TMP/rest_full.wav" "$TMP/rest_after.wav" trim "$lead" gain "$DUCK_DB"
  if [[ -s $TMP/rest_before.wav ]] && (($(soxi -s "$TMP/rest_before.wav") > 0)); then
    sox "$TMP/rest_before.wav" "$TMP/rest_after.wav" "$TMP/rest.wav"
  else
    cp "$TMP/rest_after.wav" "$TMP/rest.wav"
  fi
  mapfile -t lufs < <(node "$HERE/loudness.js" "$TMP/voice.wav" "$TMP/rest.wav" "$TMP/rest_full.wav" | cut -f2)
  v=${lufs[0]:--inf} r=${lufs[1]:--inf} f=${lufs[2]:--inf}
  printf '%s\t%s\tvoice %s LUFS\trest %s LUFS ducked, %s LUFS without\tmargin %s LU\n' \
    "$scene" "$line" "$v" "$r" "$f" "$(awk -v v="$v" -v r="$r" 'BEGIN { printf "%.1f", v - r }')"
  awk -v v="$v" -v r="$r" -v m="$MARGIN_LU" 'BEGIN { exit !(v - r >= m) }' \
    || { echo "FAIL $scene: the instruction is less than $MARGIN_LU LU above the rest"; faults=$((faults + 1)); }
done
((faults == 0)) || exit 1
