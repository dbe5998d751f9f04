#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of a build folder and checks it as a distribution would: lintian with
# no errors, the desktop entry and the metainfo valid. As root it then installs the package, plays
# the installed game headless, and removes it again, leaving nothing behind.
#   check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
say() { printf 'check_package.sh: %s\n' "$*"; }
fail() { say "$*" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; fail "cpack failed"; }
deb=$(ls "$out"/numbloom_*.deb)
say "built $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"

lintian --tag-display-limit 0 "$deb" 2>&1 | { grep -v 'running with root privileges' || true; } | tee "$out/lintian.txt"
! grep -q '^E:' "$out/lintian.txt" || fail "lintian found errors"

mkdir "$out/tree"
dpkg-deb -x "$deb" "$out/tree"
desktop-file-validate "$out/tree/usr/share/applications/org.numbloom.Numbloom.desktop" ||
  fail "the desktop entry is not valid"
appstreamcli validate --pedantic --no-net "$out/tree/usr/share/metainfo/org.numbloom.Numbloom.metainfo.xml" ||
  fail "the metainfo is not valid"
say "lintian, desktop-file-validate and appstreamcli validate --pedantic: no errors"

if [ "$(id -u)" -ne 0 ]; then
  say "not root: the package is not installed and played (that needs dpkg as root)"
  exit 0
fi
if dpkg-query -W -f='${Status}' numbloom 2>/dev/null | grep -q 'install ok installed'; then
  say "numbloom is installed on this machine already: not installing over it"
  exit 0
fi
dpkg -i "$deb" >/dev/null || fail "dpkg -i failed"
files=$(dpkg -L numbloom)
printf 'wait 3\nscreenshot %s\n' "$out/shot.png" >"$out/play.nbs"
played=0
numbloom --headless --scene Counting --script "$out/play.nbs" --trace "$out/trace.txt" && played=1
dpkg --purge numbloom >/dev/null || fail "dpkg --purge failed"
[ "$played" = 1 ] || fail "the installed game did not play its script"
grep -q 'sound sound' "$out/trace.txt" || fail "the installed game played no sound"
[ -s "$out/shot.png" ] || fail "the installed game drew no screenshot"
left=()
while read -r f; do
  [ -f "$f" ] || [ -L "$f" ] && left+=("$f")
done <<<"$files"
[ ${#left[@]} -eq 0 ] || fail "left behind after removal: ${left[*]}"
[ ! -e /usr/share/numbloom ] || fail "left behind after removal: /usr/share/numbloom"
say "installed, played headless from /usr/bin/numbloom, removed without a trace"
