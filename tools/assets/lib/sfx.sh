#!/usr/bin/env bash
# Synthesises one sound effect or the music: sfx.sh OUT.ogg STAMPBASE KEY ID AUDIO_DIR LUFS
# Everything is made with sox from sine, triangle and plucked-string tones, and brought to the
# loudness LUFS (its line in assets/sounds.tsv); AUDIO_DIR holds the voice clips an effect may
# speak (bye_bye).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
out=$1 stamp=$2 key=$3 id=$4 audio=$5 lufs=$6

SR=44100
# Float intermediates, so layers can sum past 1.0 before the final normalise.
F=(-e floating-point -b 32 -r "$SR")

syn() { # OUT.wav EFFECTS... (mono, from nothing)
  local o=$1; shift
  sox -R -n "${F[@]}" -c 1 "$o" "$@" || fail "sox synth failed for $o"
}
fx() { # IN OUT EFFECTS...
  local i=$1 o=$2; shift 2
  sox -R "$i" "${F[@]}" "$o" "$@" || fail "sox failed on $i"
}
mix() { # OUT IN... (inputs summed, no automatic scaling)
  local o=$1; shift
  local a=() i
  for i in "$@"; do a+=(-v 1 "$i"); done
  sox -R -m "${a[@]}" "${F[@]}" "$o" || fail "sox mix failed for $o"
}
at() { # IN OUT SECONDS: delays IN by SECONDS
  if awk -v s="$3" 'BEGIN { exit !(s > 0) }'; then fx "$1" "$2" pad "$3"; else cp "$1" "$2"; fi
}

# A soft struck tone: a plucked string for the attack, a sine for the body,
# low-passed so nothing is sharp. MIDI note numbers, 69 = A4.
bell() { # OUT MIDI LEN [SUSTAIN]
  local o=$1 n=$(($2 - 69)) len=$3 sus=${4:-30}
  syn "$TMP/b1.wav" synth "$len" pluck "%$n" 0 0 "$sus" 60 80 \
    gain -16 fade 0 "$len" 0.04
  syn "$TMP/b2.wav" synth "$len" sine "%$n" sine mix "%$((n + 12))" \
    gain -18 fade h 0.004 "$len" "$(awk -v l="$len" 'BEGIN{print l*0.9}')"
  mix "$TMP/b3.wav" "$TMP/b1.wav" "$TMP/b2.wav"
  fx "$TMP/b3.wav" "$o" highpass 60 lowpass 3800
}

finish() { # WAV: trims silence, eases in over 3 ms (a step from silence clicks) and out,
  # brings it to its loudness, encodes, installs
  fx "$1" "$TMP/trimmed.wav" silence 1 0.002 0.1% reverse silence 1 0.01 0.05% reverse
  fx "$TMP/trimmed.wav" "$TMP/final.wav" fade h 0.003 -0 0.005 gain -n -3
  to_loudness "$TMP/final.wav" "$TMP/loud.wav" "$lufs"
  sox -R "$TMP/loud.wav" -b 16 "$TMP/final16.wav" || fail "sox failed"
  encode "$TMP/final16.wav" "$TMP/out.ogg"
  finish_clip "$TMP/out.ogg" "$out" "$stamp" "$key"
}

sfx_button() {
  # A short downward blip reads as a soft "pop", not a hard click.
  syn "$TMP/a.wav" synth 0.09 sine 1100/420 fade q 0.002 0.09 0.075
  syn "$TMP/b.wav" synth 0.09 sine 2200/840 gain -14 fade q 0.001 0.09 0.08
  mix "$TMP/c.wav" "$TMP/a.wav" "$TMP/b.wav"
  fx "$TMP/c.wav" "$TMP/d.wav" lowpass 5000
  finish "$TMP/d.wav"
}

sfx_bubble() {
  # Two quick rising sweeps: the second, higher one is the "pop".
  syn "$TMP/a.wav" synth 0.12 sine 240/900 fade q 0.004 0.12 0.06
  syn "$TMP/b.wav" synth 0.07 sine 600/1500 gain -4 fade q 0.003 0.07 0.04
  at "$TMP/b.wav" "$TMP/b2.wav" 0.11
  mix "$TMP/c.wav" "$TMP/a.wav" "$TMP/b2.wav"
  fx "$TMP/c.wav" "$TMP/d.wav" lowpass 4000
  finish "$TMP/d.wav"
}

sfx_drop() {
  # A low wooden "plonk" (falling pitch) under a quiet bell a fifth higher.
  syn "$TMP/a.wav" synth 0.3 sine 330/250 fade p 0.003 0.3 0.27
  bell "$TMP/b.wav" 79 0.34 12
  fx "$TMP/b.wav" "$TMP/b2.wav" gain -4
  mix "$TMP/c.wav" "$TMP/a.wav" "$TMP/b2.wav"
  finish "$TMP/c.wav"
}

sfx_winning() {
  # C major: three quick rising notes, then the full chord rings out, with a
  # little sparkle of high notes over it.
  local parts=() i=0 t n
  for n in 72 76 79; do
    t=$(awk -v i=$i 'BEGIN{print i*0.14}')
    bell "$TMP/n$i.wav" $n 0.5 25
    at "$TMP/n$i.wav" "$TMP/p$i.wav" "$t"
    parts+=("$TMP/p$i.wav"); i=$((i + 1))
  done
  for n in 72 76 79 84; do
    bell "$TMP/n$i.wav" $n 1.5 45
    at "$TMP/n$i.wav" "$TMP/p$i.wav" 0.42
    parts+=("$TMP/p$i.wav"); i=$((i + 1))
  done
  local k=0
  for n in 96 100 103 108; do
    syn "$TMP/n$i.wav" synth 0.25 sine "%$((n - 69))" gain -18 fade q 0.002 0.25 0.22
    at "$TMP/n$i.wav" "$TMP/p$i.wav" "$(awk -v k=$k 'BEGIN{print 0.5+k*0.09}')"
    parts+=("$TMP/p$i.wav"); i=$((i + 1)); k=$((k + 1))
  done
  mix "$TMP/m.wav" "${parts[@]}"
  fx "$TMP/m.wav" "$TMP/r0.wav" pad 0 2 reverb 30 50 60
  fx "$TMP/r0.wav" "$TMP/r1.wav" trim 0 2.1
  fx "$TMP/r1.wav" "$TMP/r.wav" fade 0 2.1 0.4
  finish "$TMP/r.wav"
}

sfx_bye_bye() {
  # "So-long": a gentle falling G-E-C, then the voice waves goodbye.
  local parts=() i=0 n
  for n in 79 76 72; do
    bell "$TMP/n$i.wav" $n 0.7 25
    at "$TMP/n$i.wav" "$TMP/p$i.wav" "$(awk -v i=$i 'BEGIN{print i*0.22}')"
    parts+=("$TMP/p$i.wav"); i=$((i + 1))
  done
  mix "$TMP/j.wav" "${parts[@]}"
  fx "$TMP/j.wav" "$TMP/j2.wav" reverb 25 50 50 gain -n -6
  [[ -f $audio/bye_bye_voice.ogg ]] || fail "bye_bye needs $audio/bye_bye_voice.ogg"
  fx "$audio/bye_bye_voice.ogg" "$TMP/v.wav" channels 1 rate -v "$SR" gain -n -3 pad 0.75
  mix "$TMP/m.wav" "$TMP/j2.wav" "$TMP/v.wav"
  finish "$TMP/m.wav"
}

sfx_music() {
  # F - Dm - Bb - C, twice, at 75 bpm: 8 bars of 3.2 s. A soft pad, a harp
  # arpeggio in eighths and a round bass. Notes that ring past the end are
  # folded back onto the start, so the loop has no seam.
  local bar=3.2 bars=8 len tail=3
  len=$(awk -v b=$bar -v n=$bars 'BEGIN{print b*n}')
  local chords=("53 57 60 65" "50 57 62 65" "46 53 58 62" "48 55 60 64")
  local arp=(0 1 2 3 2 1 2 1)   # index into a chord's upper notes
  local c b j n g

  # Overlapping notes go to groups that are each a plain concatenation of
  # equal-length slots; the groups are then offset and summed.
  local ag=("" "" "" "") pg=("" "") bg=()
  for ((b = 0; b < bars; b++)); do
    c=(${chords[$((b % 4))]})
    # pad: chord with a slow swell, sounding 4.4 s in a 6.4 s slot
    syn "$TMP/pl$b.wav" synth 4.4 sine "%$((c[0] + 12 - 69))" sine mix "%$((c[1] + 12 - 69))" \
      fade h 1.2 4.4 1.6 gain -9
    syn "$TMP/pt$b.wav" synth 4.4 triangle "%$((c[2] + 12 - 69))" triangle mix "%$((c[3] - 69))" \
      fade h 1.2 4.4 1.6 gain -15
    mix "$TMP/pm$b.wav" "$TMP/pl$b.wav" "$TMP/pt$b.wav"
    fx "$TMP/pm$b.wav" "$TMP/pad$b.wav" lowpass 1500 pad 0 2.0
    pg[$((b % 2))]+=" $TMP/pad$b.wav"
    # bass: root, then the fifth, each 1.6 s
    for j in 0 1; do
      n=$((c[0] - 12)); ((j == 1)) && n=$((c[0] - 5))
      syn "$TMP/bs$b$j.wav" synth 1.6 sine "%$((n - 69))" sine mix "%$((n - 57))" \
        fade h 0.03 1.6 1.2 gain -8
      bg+=("$TMP/bs$b$j.wav")
    done
    # arpeggio: eight notes a bar, each ringing 1.5 s in a 1.6 s slot
    for ((j = 0; j < 8; j++)); do
      n=$((c[arp[j]] + 24))
      ((b % 4 == 3 && j == 7)) && n=$((c[3] + 24))
      g=$(((b * 8 + j) % 4))
      bell "$TMP/ar$b$j.raw.wav" $n 1.5 20
      fx "$TMP/ar$b$j.raw.wav" "$TMP/ar$b$j.wav" pad 0 0.1
      ag[$g]+=" $TMP/ar$b$j.wav"
    done
  done

  local lay=() k
  for k in 0 1 2 3; do
    sox -R ${ag[$k]} "${F[@]}" "$TMP/ag$k.wav" || fail "sox concat failed"
    # pan the four arpeggio groups gently left and right
    if ((k % 2)); then fx "$TMP/ag$k.wav" "$TMP/agp$k.wav" remix 1v0.85 1v1.3
    else fx "$TMP/ag$k.wav" "$TMP/agp$k.wav" remix 1v1.3 1v0.85; fi
    at "$TMP/agp$k.wav" "$TMP/agq$k.wav" "$(awk -v k=$k 'BEGIN{print k*0.4}')"
    lay+=("$TMP/agq$k.wav")
  done
  for k in 0 1; do
    sox -R ${pg[$k]} "${F[@]}" "$TMP/pg$k.wav" || fail "sox concat failed"
    fx "$TMP/pg$k.wav" "$TMP/pgp$k.wav" remix 1v0.5 1v0.5
    at "$TMP/pgp$k.wav" "$TMP/pgq$k.wav" "$(awk -v k=$k -v b=$bar 'BEGIN{print k*b}')"
    lay+=("$TMP/pgq$k.wav")
  done
  sox -R "${bg[@]}" "${F[@]}" "$TMP/bass.wav" || fail "sox concat failed"
  fx "$TMP/bass.wav" "$TMP/bassp.wav" lowpass 400 remix 1v0.6 1v0.6
  lay+=("$TMP/bassp.wav")

  # Sum, add room, then fold everything after the loop length onto the start.
  local total
  total=$(awk -v l="$len" -v t=$tail 'BEGIN{print l+t}')
  local padded=()
  for k in "${lay[@]}"; do
    fx "$k" "$k.long.wav" pad 0 "$total"
    fx "$k.long.wav" "$k.full.wav" trim 0 "$total"
    padded+=("$k.full.wav")
  done
  mix "$TMP/sum.wav" "${padded[@]}"
  fx "$TMP/sum.wav" "$TMP/room.wav" reverb 40 50 70 100 10 trim 0 "$total"
  fx "$TMP/room.wav" "$TMP/head.wav" trim 0 "$len"
  fx "$TMP/room.wav" "$TMP/tail.wav" trim "$len"
  mix "$TMP/loop.wav" "$TMP/head.wav" "$TMP/tail.wav"
  fx "$TMP/loop.wav" "$TMP/loop2.wav" trim 0 "$len" gain -n -10
  to_loudness "$TMP/loop2.wav" "$TMP/loud.wav" "$lufs"
  sox -R "$TMP/loud.wav" -b 16 "$TMP/loop16.wav" || fail "sox failed"
  encode "$TMP/loop16.wav" "$TMP/out.ogg"
  finish_clip "$TMP/out.ogg" "$out" "$stamp" "$key"
}

declare -F "sfx_$id" >/dev/null || fail "no recipe for sound '$id' in ${BASH_SOURCE[0]}"
"sfx_$id"
