#!/usr/bin/env bash
# Rasterises one picture: image.sh OUT.png STAMPBASE KEY IN.svg WIDTH HEIGHT OPTIONS
# OPTIONS is "-" or a comma list of svg-prep.py flags (flip, slash).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
out=$1 stamp=$2 key=$3 svg=$4 width=$5 height=$6 options=$7

flags=()
if [[ $options != - ]]; then
  IFS=, read -ra opts <<<"$options"
  for o in "${opts[@]}"; do flags+=("--$o"); done
fi
"$PYTHON" "$(dirname "${BASH_SOURCE[0]}")/../svg-prep.py" "$svg" "${flags[@]}" >"$TMP/in.svg" \
  || fail "svg-prep failed on $svg"
rsvg-convert -w "$width" -h "$height" -f png -o "$TMP/out.png" "$TMP/in.svg" \
  || fail "rsvg-convert failed on $svg"
mv "$TMP/out.png" "$out"
printf '%s\n' "$key" >"$stamp.key"
