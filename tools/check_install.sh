#!/usr/bin/env bash
# Installs a build into a temporary prefix and plays the installed game headless: it must find its
# assets there (voices, pictures, fonts) with no path from the build tree.
#   check_install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { printf 'check_install.sh: %s\n' "$*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
# The game, what a desktop lists it by, and the licences and notices every copy carries.
for f in bin/numbloom share/numbloom/audio/index.tsv share/applications/org.numbloom.Numbloom.desktop \
         share/metainfo/org.numbloom.Numbloom.metainfo.xml share/man/man6/numbloom.6.gz \
         share/icons/hicolor/scalable/apps/org.numbloom.Numbloom.svg \
         share/icons/hicolor/{16x16,32x32,48x48,256x256,512x512}/apps/org.numbloom.Numbloom.png \
         share/doc/numbloom/{LICENSE,NOTICE.md,copyright} \
         share/doc/numbloom/licenses/{CC-BY-SA-4.0,Andika-OFL-1.1,flite-copyright,fluentui-emoji-MIT}.txt; do
  [[ -s $prefix/$f ]] || fail "not installed: $f"
done
grep -q 'GNU GENERAL PUBLIC LICENSE' "$prefix/share/doc/numbloom/LICENSE" || fail "LICENSE is not the GPL"

printf 'wait 3\nscreenshot %s\n' "$prefix/shot.png" >"$prefix/play.nbs"
"$prefix/bin/numbloom" --headless --scene Counting --script "$prefix/play.nbs" --trace "$prefix/trace.txt" \
  || fail "the installed game did not play its script"
if grep -E 'No audio index|Missing (font|image)|[Ii]mage .* not drawn|cannot' "$prefix/trace.txt"; then
  fail "the installed game did not find its assets"
fi
grep -q 'sound sound' "$prefix/trace.txt" || fail "no sound was played"
[[ -s $prefix/shot.png ]] || fail "no screenshot"
echo "check_install.sh: installed game starts and finds its assets"
