#!/usr/bin/env bash
# Speaks one clip: voice.sh OUT.ogg STAMPBASE KEY boy|girl WORDS
# Flite's adult voices are raised in pitch and slowed a little, which makes
# them sound like a child and keeps them clear for small listeners.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
out=$1 stamp=$2 key=$3 voice=$4 words=$5

case $voice in
  boy)
    flite -voice kal16 --setf int_f0_target_mean=205 --setf int_f0_target_stddev=30 \
      --setf duration_stretch=1.1 -t "$words" -o "$TMP/raw.wav" || fail "flite failed: $words"
    highpass=120 ;;
  girl)
    flite -voice slt --setf f0_shift=1.4 --setf duration_stretch=1.1 \
      -t "$words" -o "$TMP/raw.wav" || fail "flite failed: $words"
    highpass=150 ;;
  *) fail "unknown voice '$voice'" ;;
esac

# Trim both ends, lift the pitch, normalise to -1 dBFS, then a short even pad.
sox -R "$TMP/raw.wav" "$TMP/out.wav" \
  silence 1 0.01 0.3% reverse silence 1 0.01 0.3% reverse \
  gain -6 highpass "$highpass" pitch 350 rate -v 22050 gain -n -1 pad 0.05 0.10 \
  || fail "sox failed on '$words'"
encode "$TMP/out.wav" "$TMP/out.ogg"
finish_clip "$TMP/out.ogg" "$out" "$stamp" "$key"
