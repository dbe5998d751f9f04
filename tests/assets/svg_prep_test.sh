#!/usr/bin/env bash
# The picture preparation before rasterising: Andika text becomes outlines in the right place,
# --flip mirrors, --slash bars, and what it cannot do it refuses with a reason.
#   svg_prep_test.sh FONT_DIR (a folder with Andika-Regular.ttf and Andika-Bold.ttf)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export ANDIKA_DIR=$1
python=""
for p in python3 /usr/bin/python3; do
  if "$p" -c 'import fontTools' 2>/dev/null; then python=$p; break; fi
done
[ -n "$python" ] || { echo "svg_prep_test.sh: no python3 with fontTools" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
check() { # NAME WANT GOT
  if [ "$2" != "$3" ]; then
    printf 'svg_prep_test.sh: %s\n  want: %s\n  got:  %s\n' "$1" "$2" "$3" >&2
    failures=$((failures + 1))
  fi
}
prep() { "$python" "$root/tools/assets/svg-prep.py" "$@"; }

# A tile's digit: centred on x by its advance, its ink centred on y.
prep "$root/assets/art/tile_4.svg" >"$dir/tile.svg"
check "tile_4: the digit's outline" \
  'M135.77 118.81H125.46V141.05H108.38V118.81H65.2V104.31L106.12 46.95H125.46V104.31H135.77ZM108.38 67.25 80.99 104.31H108.38Z' \
  "$(grep -o '<path d="[^"]*"' "$dir/tile.svg" | head -n 1 | sed 's/<path d="//; s/"$//')"
check "tile_4: no text is left" 0 "$(grep -c '<text' "$dir/tile.svg" || true)"
check "tile_4: the text's own attributes stay" 1 \
  "$(grep -c 'fill="none" stroke="#2b8a3e" stroke-width="14" stroke-linejoin="round"/>' "$dir/tile.svg")"

printf '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 16"><rect width="8" height="8"/></svg>' >"$dir/box.svg"
check "--flip" \
  '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="16" viewBox="0 0 32 16"><g transform="translate(32 0) scale(-1 1)"><svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 16"><rect width="8" height="8"/></svg></g></svg>' \
  "$(prep "$dir/box.svg" --flip)"
check "--slash" \
  '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="16" viewBox="0 0 32 16"><svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 16"><rect width="8" height="8"/></svg><line x1="2.24" y1="2.24" x2="29.76" y2="13.76" stroke="#ffffff" stroke-width="1.92" stroke-linecap="round"/><line x1="2.24" y1="2.24" x2="29.76" y2="13.76" stroke="#f4477a" stroke-width="1.12" stroke-linecap="round"/></svg>' \
  "$(prep "$dir/box.svg" --slash)"

# Refusals: one line that says why, and a failing status.
printf '<svg xmlns="http://www.w3.org/2000/svg"><text font-family="Serif">1</text></svg>' >"$dir/serif.svg"
printf '<svg xmlns="http://www.w3.org/2000/svg"><rect/></svg>' >"$dir/nosize.svg"
while IFS='|' read -r args want; do
  # shellcheck disable=SC2086
  got=$(cd "$dir" && prep $args 2>&1 >/dev/null) && got="exit 0: $got"
  check "refuses: $args" "$want" "$got"
done <<EOF2
serif.svg|svg-prep: serif.svg: text not in Andika: <text font-family="Serif">1</text>
nosize.svg --flip|svg-prep: nosize.svg: cannot tell the picture size
--flip|svg-prep: usage: svg-prep.py IN.svg [--flip] [--slash]
EOF2
[ "$failures" -eq 0 ] || exit 1
echo "svg_prep_test.sh: outlines, mirroring, bars and refusals as they should be"
