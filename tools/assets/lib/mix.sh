# The sound mix, as a listener hears it (integrated loudness after EBU R128, in LUFS): every voice
# at one level, the music 9 to 10 LU under the voices, each effect between the two at the level
# its line in assets/sounds.tsv gives. Read by the workers and by check.sh.
VOICE_LUFS=-14
# No clip's true peak may pass this (dBTP). Clips are limited a decibel lower, since encoding
# lifts peaks a little.
TRUE_PEAK_MAX=-1
LIMIT_DBTP=-2
