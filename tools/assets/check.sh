#!/usr/bin/env bash
# Checks a built asset folder against the manifests in assets/:
#   tools/assets/check.sh OUT_DIR
# Every clip must exist, be Ogg Vorbis, have a sensible length, stay below
# full scale, be trimmed and ease in from silence, and sit in the mix (every
# voice at one loudness, the music well under it, the effects between; see
# lib/mix.sh); every image must exist at its size; the indexes and fonts must
# match. Prints one line per fault, exits non-zero on any.
# Needs: sox with libsox-fmt-all (soxi), Node.js, coreutils.
set -uo pipefail
export LC_ALL=C

[[ $# -eq 1 && -d $1 ]] || { echo "usage: check.sh OUT_DIR (an existing folder)" >&2; exit 2; }
for t in sox soxi od awk node; do
  command -v "$t" >/dev/null 2>&1 || { echo "check.sh: missing tool $t (Debian package sox / nodejs / coreutils)" >&2; exit 2; }
done
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$HERE/lib/mix.sh"
ASSETS=$HERE/../../assets
OUT=$1
faults=0
checked=0
bad() { printf 'FAIL %s\n' "$*"; faults=$((faults + 1)); }
rows() { tail -n +2 "$1" | grep -v '^[[:space:]]*$'; }

# Length limits in ms, and how much silence may stand at each end. Voices
# carry 50 ms of lead pad and 100 ms of tail pad; 100 ms on top is allowed. A
# voice clip shorter than VOICE_MIN is over before a child has heard it whole.
declare -A min_ms=([button]=50 [bubble]=100 [drop]=150 [winning]=1200 [bye_bye]=1200 [music]=20000)
declare -A max_ms=([button]=250 [bubble]=400 [drop]=600 [winning]=3000 [bye_bye]=4000 [music]=40000)
VOICE_MIN=450 VOICE_MAX=6000 MAX_LEAD=0.15 MAX_TAIL=0.25

# seconds of near-silence (below -50 dBFS) at the start of a file
lead_silence() { # FILE [reverse]
  local total rest
  total=$(soxi -D "$1") || return 1
  rest=$(sox "$1" -n ${2:+reverse} silence 1 0.002 0.3% stat 2>&1 | awk '/^Length/ { print $3 }')
  awk -v t="$total" -v r="${rest:-0}" 'BEGIN { printf "%.3f", t - r }'
}

check_clip() { # ID KIND
  local id=$1 kind=$2 f=$OUT/audio/$1.ogg enc ms peak lead tail lo hi
  checked=$((checked + 1))
  [[ -f $f ]] || { bad "audio/$id.ogg: missing"; return; }
  enc=$(soxi -e "$f" 2>/dev/null) || { bad "audio/$id.ogg: not a readable audio file"; return; }
  [[ $(soxi -t "$f") == vorbis && $enc == Vorbis ]] || { bad "audio/$id.ogg: not Ogg Vorbis ($enc)"; return; }
  ms=$(soxi -D "$f" | awk '{ printf "%d", $1 * 1000 + 0.5 }')
  if [[ $kind == voice ]]; then lo=$VOICE_MIN hi=$VOICE_MAX
  else lo=${min_ms[$id]:-100} hi=${max_ms[$id]:-5000}; fi
  ((ms >= lo && ms <= hi)) || bad "audio/$id.ogg: ${ms} ms, outside ${lo}..${hi} ms"
  # Decoded peak; 0 dBFS means the encoder or the mix clipped.
  peak=$(sox "$f" -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }')
  awk -v p="${peak:--inf}" 'BEGIN { exit !(p != "-inf" && p + 0 < -0.1) }' \
    || bad "audio/$id.ogg: peak ${peak} dBFS, must stay below -0.1 dBFS"
  awk -v p="${peak:--inf}" 'BEGIN { exit !(p != "-inf" && p + 0 > -30) }' \
    || bad "audio/$id.ogg: peak ${peak} dBFS, nearly silent"
  # A loop may start on a held note, so music is only checked for a gap.
  lead=$(lead_silence "$f")
  awk -v l="$lead" -v m=$MAX_LEAD 'BEGIN { exit !(l <= m) }' \
    || bad "audio/$id.ogg: ${lead} s of silence at the start (at most $MAX_LEAD s)"
  if [[ $id != music ]]; then
    tail=$(lead_silence "$f" reverse)
    awk -v l="$tail" -v m=$MAX_TAIL 'BEGIN { exit !(l <= m) }' \
      || bad "audio/$id.ogg: ${tail} s of silence at the end (at most $MAX_TAIL s)"
  fi
  # A clip that starts on a step from silence clicks: the first samples must rise from nothing.
  if [[ $id != music ]]; then
    local first start
    first=$(sox "$f" -t dat - trim 0 1s 2>/dev/null | awk '!/^;/ { v = $2 < 0 ? -$2 : $2; print v; exit }')
    start=$(sox "$f" -n trim 0 0.0003 stats 2>&1 | awk '/^Pk lev dB/ { print $4 }')
    awk -v a="${first:-1}" -v s="${start:-0}" -v p="${peak:-0}" \
      'BEGIN { exit !(a < 0.01 && (s == "-inf" || s - p < -12)) }' \
      || bad "audio/$id.ogg: starts with a step (first sample ${first}, first 0.3 ms at ${start} dBFS against a peak of ${peak})"
  fi
  files+=("$f")
  if [[ -n ${index_ms[$id]+x} ]]; then
    [[ ${index_ms[$id]} == "$ms" ]] || bad "audio/index.tsv: $id says ${index_ms[$id]} ms, file has $ms ms"
  else
    bad "audio/index.tsv: no line for $id"
  fi
}

# A seamless loop ends where it starts: the last and first 20 ms must have a
# similar level, and the very last and first samples must be close.
check_loop() { # ID
  local f=$OUT/audio/$1.ogg a b
  [[ -f $f ]] || return
  a=$(sox "$f" -n trim 0 0.02 stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
  b=$(sox "$f" -n reverse trim 0 0.02 stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
  awk -v a="$a" -v b="$b" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(a != "" && b != "" && d < 3) }' \
    || bad "audio/$1.ogg: loop seam, level ${b} dB at the end vs ${a} dB at the start"
  a=$(sox "$f" -t dat - trim 0 1s 2>/dev/null | awk '!/^;/ { print $2; exit }')
  b=$(sox "$f" -t dat - reverse trim 0 1s 2>/dev/null | awk '!/^;/ { print $2; exit }')
  awk -v a="$a" -v b="$b" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(a != "" && d < 0.05) }' \
    || bad "audio/$1.ogg: loop seam jumps from ${b} to ${a}"
}

# --- audio ---------------------------------------------------------------------
declare -A index_ms=()
if [[ -f $OUT/audio/index.tsv ]]; then
  [[ $(head -n 1 "$OUT/audio/index.tsv") == $'id\tduration_ms' ]] || bad "audio/index.tsv: bad header"
  while IFS=$'\t' read -r id ms; do index_ms[$id]=$ms; done < <(tail -n +2 "$OUT/audio/index.tsv")
  tail -n +2 "$OUT/audio/index.tsv" | cut -f1 | sort -c 2>/dev/null || bad "audio/index.tsv: not sorted by id"
else
  bad "audio/index.tsv: missing"
fi
declare -A want=() target=() kind=()
files=()
while IFS=$'\t' read -r id _ _; do
  want[$id]=1 target[$id]=$VOICE_LUFS kind[$id]=voice
  check_clip "$id" voice
done < <(rows "$ASSETS/voices.tsv")
while IFS=$'\t' read -r id lufs _; do
  want[$id]=1 target[$id]=$lufs kind[$id]=sfx
  check_clip "$id" sfx
done < <(rows "$ASSETS/sounds.tsv")
check_loop music

# --- the mix -------------------------------------------------------------------
# Loudness as heard, EBU R128: each clip within 1.5 LU of its own level, the
# music at least 8 LU under the voices, each effect between the music and the
# voices, and no true peak above TRUE_PEAK_MAX.
declare -A lufs_of=() tp_of=()
if ((${#files[@]})); then
  while IFS=$'\t' read -r f i tp; do
    id=$(basename "$f" .ogg)
    lufs_of[$id]=$i tp_of[$id]=$tp
  done < <(node "$HERE/loudness.js" "${files[@]}") || bad "loudness.js could not measure the clips"
fi
music_lufs=${lufs_of[music]:-}
for id in "${!lufs_of[@]}"; do
  i=${lufs_of[$id]} tp=${tp_of[$id]} want_lufs=${target[$id]}
  awk -v i="$i" -v t="$want_lufs" 'BEGIN { d = i - t; if (d < 0) d = -d; exit !(i != "-inf" && d <= 1.5) }' \
    || bad "audio/$id.ogg: $i LUFS, more than 1.5 LU from its level $want_lufs LUFS"
  awk -v p="$tp" -v m="$TRUE_PEAK_MAX" 'BEGIN { exit !(p + 0 <= m) }' \
    || bad "audio/$id.ogg: true peak $tp dBTP, above $TRUE_PEAK_MAX dBTP"
done
if [[ -n $music_lufs ]]; then
  awk -v m="$music_lufs" -v v="$VOICE_LUFS" 'BEGIN { exit !(m <= v - 8) }' \
    || bad "audio/music.ogg: $music_lufs LUFS, less than 8 LU under the voices ($VOICE_LUFS LUFS)"
  for id in "${!lufs_of[@]}"; do
    [[ $id == music || ${kind[$id]} == voice ]] && continue
    awk -v i="${lufs_of[$id]}" -v m="$music_lufs" -v v="$VOICE_LUFS" 'BEGIN { exit !(i > m && i <= v) }' \
      || bad "audio/$id.ogg: ${lufs_of[$id]} LUFS, not between the music ($music_lufs) and the voices ($VOICE_LUFS)"
  done
fi
for id in "${!index_ms[@]}"; do
  [[ -n ${want[$id]:-} ]] || bad "audio/index.tsv: $id is in no manifest"
done

# --- pace and pitch ------------------------------------------------------------
# A small child's pace and a child's pitch (lib/mix.sh): syllables a second of
# the lines, the median pitch of every clip within its voice's range, and the
# boy's median as a whole clearly (two semitones) under the girl's.
declare -A voice_of=()
pitches=()
while IFS=$'\t' read -r id voice words; do
  voice_of[$id]=$voice
  [[ -f $OUT/audio/$id.ogg ]] && printf '%s\t%s\n' "$OUT/audio/$id.ogg" "$words"
done < <(rows "$ASSETS/voices.tsv") >"$OUT/.voice_stats.in"
if [[ -s $OUT/.voice_stats.in ]]; then
  node "$HERE/voice_stats.js" <"$OUT/.voice_stats.in" >"$OUT/.voice_stats.out" \
    || bad "voice_stats.js could not measure the voices"
  while IFS=$'\t' read -r f syllables paced span rate hz; do
    id=$(basename "$f" .ogg) v=${voice_of[$(basename "$f" .ogg)]}
    if ((paced)); then
      lo=$PACE_SHORT_MIN; ((syllables >= 6)) && lo=$PACE_MIN
      awk -v r="$rate" -v lo="$lo" -v hi="$PACE_MAX" 'BEGIN { exit !(r >= lo && r <= hi) }' \
        || bad "audio/$id.ogg: $rate syllables a second ($syllables in $span s), outside $lo..$PACE_MAX"
    fi
    if [[ $v == boy ]]; then lo=$BOY_HZ_MIN hi=$BOY_HZ_MAX; else lo=$GIRL_HZ_MIN hi=$GIRL_HZ_MAX; fi
    awk -v h="$hz" -v lo="$lo" -v hi="$hi" 'BEGIN { exit !(h >= lo && h <= hi) }' \
      || bad "audio/$id.ogg: median pitch $hz Hz, outside the $v's $lo..$hi Hz"
    pitches+=("$v"$'\t'"$hz")
  done <"$OUT/.voice_stats.out"
  read -r boy girl < <(printf '%s\n' "${pitches[@]}" | awk -F'\t' '{ n[$1]++; x[$1, n[$1]] = $2 }
    function median(v,   i, j, t, k) {
      for (i = 1; i <= n[v]; i++) a[i] = x[v, i]
      for (i = 2; i <= n[v]; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
      k = int((n[v] + 1) / 2); return n[v] % 2 ? a[k] : (a[k] + a[k + 1]) / 2 }
    END { printf "%s %s\n", n["boy"] ? median("boy") : 0, n["girl"] ? median("girl") : 0 }')
  awk -v b="$boy" -v g="$girl" 'BEGIN { exit !(b > 0 && g > 0 && b <= g * 0.8909) }' \
    || bad "voices: the boy's median pitch $boy Hz is not two semitones under the girl's $girl Hz"
fi

# --- images ------------------------------------------------------------------
declare -A index_size=()
if [[ -f $OUT/images/index.tsv ]]; then
  [[ $(head -n 1 "$OUT/images/index.tsv") == $'name\twidth\theight' ]] || bad "images/index.tsv: bad header"
  while IFS=$'\t' read -r n w h; do index_size[$n]="$w $h"; done < <(tail -n +2 "$OUT/images/index.tsv")
else
  bad "images/index.tsv: missing"
fi
while IFS=$'\t' read -r name _ width height _; do
  checked=$((checked + 1))
  f=$OUT/images/$name.png
  [[ -f $f ]] || { bad "images/$name.png: missing"; continue; }
  [[ $(od -An -c -j1 -N3 "$f" | tr -d ' ') == PNG ]] || { bad "images/$name.png: not a PNG"; continue; }
  size=$(od -An -tu1 -j16 -N8 "$f" | awk '{ printf "%d %d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
  [[ $size == "$width $height" ]] || bad "images/$name.png: ${size/ /x}, want ${width}x${height}"
  [[ ${index_size[$name]:-} == "$width $height" ]] || bad "images/index.tsv: $name says '${index_size[$name]:-nothing}', want $width $height"
done < <(rows "$ASSETS/images.tsv")

# --- fonts -------------------------------------------------------------------
for f in Andika-Bold.ttf Andika-Regular.ttf; do
  checked=$((checked + 1))
  p=$OUT/fonts/$f
  if [[ ! -s $p ]]; then bad "fonts/$f: missing"
  elif [[ $(od -An -tx1 -N4 "$p" | tr -d ' ') != 00010000 ]]; then bad "fonts/$f: not a TrueType font"
  fi
done

if ((faults)); then
  echo "check.sh: $faults fault(s) in $checked assets"
  exit 1
fi
echo "check.sh: all $checked assets fine"
