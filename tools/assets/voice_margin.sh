#!/usr/bin/env bash
# Measures a real mix of a question's start: how far each activity's spoken instruction stands
# above everything else that sounds while it plays (the music, the pictures' bubble pops, a click
# or a line still ringing).
#   tools/assets/voice_margin.sh GAME ASSET_DIR
# The game runs headless the way a child gets there (the button that leads to the activity is
# tapped, long after the start-up line); its trace gives when every clip starts and when the
# ducking begins. The built clips are laid out on that timeline with sox, the music and the
# effects lowered by the ducking depth once it has begun (DUCK_DB), and loudness.js measures the
# instruction and the rest over the instruction. Fails unless the instruction is MARGIN_LU above.
# Prints one line per case: name, the instruction, its LUFS, the rest's LUFS ducked and not.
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
  [Button_Clip]=button [start_clip]=start [WINNING_CLIP]=winning
  [count_the_obj]=count_the_obj [comp_the_obj]=comp_the_obj [AC_in]=ac_in [DC_in]=dc_in
  [puzzle_in]=puzzle_in [Adition_quiz_in]=adition_quiz_in [sub_quiz_in]=sub_quiz_in
  [fun_in]=fun_in [AC_Clip]=ac_clip [DC_clip]=dc_clip [Puzzle_Clip]=puzzle_clip
  [Quiz_Clip]=quiz_clip [Fun_Clip]=fun_clip [Count_Clip]=p_count_clip)
seconds_of() { awk -F'\t' -v id="$1" '$1 == id { print $2 / 1000 }' "$ASSETS/audio/index.tsv"; }
# A clip as 44.1 kHz stereo float, starting AT seconds into the mix (before it, when negative).
lay() { # ASSET AT OUT
  local asset=$1 at=$2 out=$3
  if awk -v a="$at" 'BEGIN { exit !(a < 0) }'; then
    sox "$ASSETS/audio/$asset.ogg" -r 44100 -c 2 -e floating-point -b 32 "$out" \
      trim "$(awk -v a="$at" 'BEGIN { print -a }')"
  else
    sox "$ASSETS/audio/$asset.ogg" -r 44100 -c 2 -e floating-point -b 32 "$out" pad "$at" 0
  fi
}

ADD='{"Privacy": 1, "Addition_bool": 1, "Subtraction_bool": 0}'
SUB='{"Privacy": 1, "Addition_bool": 0, "Subtraction_bool": 1}'
# name | scene to start in | preferences | taps that lead to the activity | the instruction
cases=(
  "counting|Home|{\"Privacy\": 1}|Counting_btn|count_the_obj"
  "compare|Home|{\"Privacy\": 1}|Compare_btn|comp_the_obj"
  "order ascending|Arrangement|{}|AC_Btn|AC_in"
  "order descending|Arrangement|{}|DC_Btn|DC_in"
  "addition puzzle|AddSubMenu|$ADD|Puzzle_Btn|puzzle_in"
  "subtraction puzzle|AddSubMenu|$SUB|Puzzle_Btn|puzzle_in"
  "addition quiz|AddSubMenu|$ADD|Quiz_btn|Adition_quiz_in"
  "subtraction quiz|AddSubMenu|$SUB|Quiz_btn|sub_quiz_in"
  "fun addition|AddSubMenu|$ADD|Fun_Btn|fun_in"
  "fun subtraction|AddSubMenu|$SUB|Fun_Btn|fun_in"
  "counting test|PracticeMenu|{}|AllBtn[0]|Count_Clip"
)

faults=0
for c in "${cases[@]}"; do
  IFS='|' read -r name scene prefs tap line <<<"$c"
  printf '%s\n' "$prefs" >"$TMP/prefs.json"
  # The start-up line has long ended when a child taps the way in.
  printf 'wait 5\ntap %s\nwait 12\n' "$tap" >"$TMP/script"
  "$GAME" --headless --seed 1 --prefs "$TMP/prefs.json" --scene "$scene" --script "$TMP/script" \
    --trace "$TMP/trace" >/dev/null 2>&1 || { echo "FAIL $name: the game did not run"; faults=$((faults + 1)); continue; }
  t0=$(awk -v id="$line" '$2 == "sound" && $3 == "sound" && $4 == id { sub("t=", "", $1); print $1; exit }' "$TMP/trace")
  [[ -n $t0 ]] || { echo "FAIL $name: no $line in the trace"; faults=$((faults + 1)); continue; }
  length=$(seconds_of "${asset_of[$line]}")
  # The ducking in force when the instruction begins: the last change at or before it, or the
  # first one after it.
  duck=$(awk -v t0="$t0" '$2 == "duck" { t = substr($1, 3) + 0; if (t <= t0 + 1e-6) { on = $3; at = t }
      else if (!after) { after = 1; if (on != 1 && $3 == 1) { on = 1; at = t } } }
      END { print (on == 1 ? at : 999) }' "$TMP/trace")
  lay "${asset_of[$line]}" 0 "$TMP/voice.wav"
  # The music has looped since it started; every other clip that sounds while the instruction
  # plays, started before it or during it.
  music_at=$(awk '$2 == "sound" && $3 == "music" { sub("t=", "", $1); print $1; exit }' "$TMP/trace")
  music_len=$(seconds_of music)
  offset=$(awk -v a="$t0" -v m="$music_at" -v l="$music_len" 'BEGIN { o = a - m; while (o >= l) o -= l; print o }')
  parts=()
  sox "$ASSETS/audio/music.ogg" -r 44100 -c 2 -e floating-point -b 32 "$TMP/music.wav" \
    repeat 1 trim "$offset" "$length"
  parts+=("$TMP/music.wav")
  n=0
  while read -r at clip; do
    asset=${asset_of[$clip]:-}
    [[ -n $asset ]] || { echo "FAIL $name: unknown clip $clip in the mix"; faults=$((faults + 1)); continue; }
    awk -v a="$at" -v l="$(seconds_of "$asset")" 'BEGIN { exit !(a + l > 0) }' || continue
    n=$((n + 1))
    lay "$asset" "$at" "$TMP/fx$n.wav"
    parts+=("$TMP/fx$n.wav")
  done < <(awk -v t0="$t0" -v len="$length" -v id="$line" '$2 == "sound" && $3 == "sound" {
      t = substr($1, 3) + 0
      if (!seen && $4 == id && t == t0) { seen = 1; next }
      if (t > t0 - 30 && t < t0 + len) printf "%.3f %s\n", t - t0, $4 }' "$TMP/trace")
  inputs=()
  for p in "${parts[@]}"; do inputs+=(-v 1 "$p"); done
  if ((${#parts[@]} > 1)); then
    sox -m "${inputs[@]}" "$TMP/rest_full.wav" trim 0 "$length"
  else
    sox "${parts[0]}" "$TMP/rest_full.wav" trim 0 "$length"
  fi
  # Ducked from the moment the trace says, which is before the instruction when a line led it.
  lead=$(awk -v d="$duck" -v t0="$t0" 'BEGIN { x = d - t0; print (x < 0 ? 0 : x) }')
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
    "$name" "$line" "$v" "$r" "$f" "$(awk -v v="$v" -v r="$r" 'BEGIN { printf "%.1f", v - r }')"
  awk -v v="$v" -v r="$r" -v m="$MARGIN_LU" 'BEGIN { exit !(v - r >= m) }' \
    || { echo "FAIL $name: the instruction is less than $MARGIN_LU LU above the rest"; faults=$((faults + 1)); }
done
((faults == 0)) || exit 1
