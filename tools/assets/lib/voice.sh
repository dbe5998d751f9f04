#!/usr/bin/env bash
# Speaks one clip: voice.sh OUT.ogg STAMPBASE KEY boy|girl WORDS
# Flite's adult voices, raised with sox's pitch shift, which also moves the formants up towards
# a child's. The boy is the male voice spoken low and shifted further, so that he ends some
# three to four semitones under the girl (a median near 230 Hz against 285 Hz); the girl speaks
# with a lively tune rather than a flat one. Both are slowed for small listeners. Every clip then
# has one loudness (the mix in mix.sh).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
out=$1 stamp=$2 key=$3 voice=$4 words=$5

case $voice in
  boy)
    flite -voice kal16 --setf int_f0_target_mean=165 --setf int_f0_target_stddev=30 \
      --setf duration_stretch=1.25 -t "$words" -o "$TMP/raw.wav" || fail "flite failed: $words"
    highpass=120 shift=450 ;;
  girl)
    flite -voice slt --setf int_f0_target_mean=255 --setf int_f0_target_stddev=100 \
      --setf duration_stretch=1.25 -t "$words" -o "$TMP/raw.wav" || fail "flite failed: $words"
    highpass=150 shift=320 ;;
  *) fail "unknown voice '$voice'" ;;
esac

# Trim both ends, ease in and out so neither end clicks, lift the pitch, then a short even pad.
sox -R "$TMP/raw.wav" -e floating-point -b 32 "$TMP/trimmed.wav" \
  silence 1 0.01 0.3% reverse silence 1 0.01 0.3% reverse \
  gain -6 highpass "$highpass" pitch "$shift" rate -v 22050 || fail "sox failed on '$words'"
sox -R "$TMP/trimmed.wav" "$TMP/shaped.wav" fade h 0.003 -0 0.005 gain -n -1 pad 0.05 0.10 \
  || fail "sox failed on '$words'"
to_loudness "$TMP/shaped.wav" "$TMP/loud.wav" "$VOICE_LUFS"
sox -R "$TMP/loud.wav" -b 16 "$TMP/out.wav" || fail "sox failed on '$words'"
encode "$TMP/out.wav" "$TMP/out.ogg"
finish_clip "$TMP/out.ogg" "$out" "$stamp" "$key"
