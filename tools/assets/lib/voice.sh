#!/usr/bin/env bash
# Speaks one clip: voice.sh OUT.ogg STAMPBASE KEY boy|girl WORDS
# Flite's adult voices, raised with sox's pitch shift, which also moves the formants up towards
# a child's. The boy is the male voice, shifted to a young boy's median (BOY_HZ in mix.sh), some
# two to three semitones under the girl; the girl speaks with a lively tune rather than a flat
# one. A first take is measured (voice_stats.js) and the clip spoken again at the pace and pitch
# that take calls for: a line at a small listener's pace, a short word no shorter than it must be
# to be heard whole. Every clip then has one loudness (the mix in mix.sh).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
out=$1 stamp=$2 key=$3 voice=$4 words=$5

case $voice in
  boy) flite_voice=kal16 mean=175 spread=30 highpass=120 shift=450 want_hz=$BOY_HZ ;;
  girl) flite_voice=slt mean=255 spread=100 highpass=150 shift=320 want_hz=$GIRL_HZ ;;
  *) fail "unknown voice '$voice'" ;;
esac

# speak STRETCH SHIFT: the words into $TMP/trimmed.wav, both ends trimmed, pitch lifted.
speak() {
  flite -voice "$flite_voice" --setf int_f0_target_mean=$mean --setf int_f0_target_stddev=$spread \
    --setf duration_stretch="$1" -t "$words" -o "$TMP/raw.wav" || fail "flite failed: $words"
  sox -R "$TMP/raw.wav" -e floating-point -b 32 "$TMP/trimmed.wav" \
    silence 1 0.01 0.3% reverse silence 1 0.01 0.3% reverse \
    gain -6 highpass "$highpass" pitch "$2" rate -v 22050 || fail "sox failed on '$words'"
}

# Two measured retakes: the first sets the pace and the pitch, the second the pitch once more,
# as a slower take lands a little off.
stretch=1.25
speak "$stretch" "$shift"
for pass in 1 2; do
  IFS=$'\t' read -r _ _ paced span rate hz < <(printf '%s\t%s\n' "$TMP/trimmed.wav" "$words" \
    | node "$LIB/../voice_stats.js") || fail "voice_stats failed on '$words'"
  read -r stretch shift < <(awk -v s="$stretch" -v sh="$shift" -v paced="$paced" -v span="$span" \
    -v rate="$rate" -v hz="$hz" -v want="$PACE" -v min_s="$WORD_MIN_S" -v want_hz="$want_hz" \
    -v pass=$pass 'BEGIN {
      if (pass == 1 && paced && rate > want) s *= rate / want
      if (pass == 1 && span > 0 && span < min_s) s *= min_s / span * 1.03
      # A pitch track an octave astray must not throw the voice out of its register.
      if (hz > 0) { c = 1200 * log(want_hz / hz) / log(2); if (c > 700) c = 700; if (c < -700) c = -700; sh += c }
      printf "%.3f %d\n", s, sh }')
  speak "$stretch" "$shift"
done

# Ease in and out so neither end clicks, then a short even pad.
sox -R "$TMP/trimmed.wav" "$TMP/shaped.wav" fade h 0.003 -0 0.005 gain -n -1 pad 0.05 0.10 \
  || fail "sox failed on '$words'"
to_loudness "$TMP/shaped.wav" "$TMP/loud.wav" "$VOICE_LUFS"
sox -R "$TMP/loud.wav" -b 16 "$TMP/out.wav" || fail "sox failed on '$words'"
encode "$TMP/out.wav" "$TMP/out.ogg"
finish_clip "$TMP/out.ogg" "$out" "$stamp" "$key"
