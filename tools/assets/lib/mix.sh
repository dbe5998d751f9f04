# The sound mix, as a listener hears it (integrated loudness after EBU R128, in LUFS): every voice
# at one level, the music 9 to 10 LU under the voices, each effect between the two at the level
# its line in assets/sounds.tsv gives. Read by the workers and by check.sh.
VOICE_LUFS=-14
# No clip's true peak may pass this (dBTP). Clips are limited a decibel lower, since encoding
# lifts peaks a little.
TRUE_PEAK_MAX=-1
LIMIT_DBTP=-2

# Voices for small listeners (measured by voice_stats.js): lines of several words or syllables
# are spoken at PACE syllables a second and checked up to PACE_MAX, and from PACE_MIN when they
# have six syllables or more (a shorter line's held last word and a pause at a comma weigh more:
# PACE_SHORT_MIN); single short words (numbers, signs, names) keep their own crisp pace, but
# every word lasts at least WORD_MIN_S of speech. Each clip's median pitch is brought to its
# voice's target and checked within its range; the boy's whole range stays under the girl's.
PACE=3.2 PACE_MIN=2.6 PACE_MAX=3.5 PACE_SHORT_MIN=1.8
WORD_MIN_S=0.32
BOY_HZ=258 BOY_HZ_MIN=244 BOY_HZ_MAX=272
GIRL_HZ=300 GIRL_HZ_MIN=280 GIRL_HZ_MAX=322
