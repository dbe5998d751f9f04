# Shared by the workers: a private scratch folder, and finishing one output.
set -euo pipefail
export LC_ALL=C

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

fail() { printf '%s: error: %s\n' "${0##*/}" "$*" >&2; exit 1; }

LIB=$(dirname "${BASH_SOURCE[0]}")
source "$LIB/mix.sh"

# to_loudness IN OUT.wav LUFS: IN brought to that loudness, its true peak limited to LIMIT_DBTP;
# written as 32-bit float.
to_loudness() {
  node "$LIB/../loudness.js" --to "$3" --ceiling "$LIMIT_DBTP" "$1" "$2" || fail "loudness failed on $1"
}

# finish_clip TMP_OGG OUT STAMPBASE KEY: installs the clip, then its stamp and
# its length, so an interrupted run never leaves a stamp without a clip.
finish_clip() {
  local ms
  ms=$(soxi -D "$1" | awk '{ printf "%d", $1 * 1000 + 0.5 }')
  [[ $ms -gt 0 ]] || fail "$2: empty clip"
  mv "$1" "$2"
  printf '%s\n' "$ms" >"$3.ms"
  printf '%s\n' "$4" >"$3.key"
}

# Fixed serial: oggenc otherwise picks a random one and the bytes change.
encode() { # WAV OGG
  oggenc -Q -q 3 --serial 1 -o "$2" "$1" || fail "oggenc failed on $1"
}
