#!/usr/bin/env bash
# Fetches and unpacks the Debian source packages of the libraries the browser build links, into
# DIR/src/<package>/, with a private apt state in DIR/apt: the system's apt set-up is only read.
# The source entries are derived from the system's own Debian entries (same mirrors, same release).
set -euo pipefail

dir=${1:?usage: sources.sh DIR PACKAGE...}
shift
apt_dir="$dir/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" "$dir/src"

. /etc/os-release
codename=${VERSION_CODENAME:?no release codename in /etc/os-release}

# deb822 stanzas and one-line entries of this release become source entries; others (third-party
# repositories with their own suites) are left out, since they publish no sources.
: >"$apt_dir/parts/src.sources"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  awk -v rel="$codename" '
    function flush() {
      if (stanza != "" && keep && deb) print stanza "\n"
      stanza = ""; keep = 0; deb = 0
    }
    /^[[:space:]]*$/ { flush(); next }
    /^#/ { next }
    /^Types:/ { if ($0 ~ /(^|[ :])deb([ ]|$)/) deb = 1; stanza = stanza "Types: deb-src\n"; next }
    /^Suites:/ { for (i = 2; i <= NF; i++) if ($i ~ "^" rel "(-updates|-security)?$") keep = 1 }
    /^Enabled:[[:space:]]*no/ { deb = 0 }
    { stanza = stanza $0 "\n" }
    END { flush() }' "$f" >>"$apt_dir/parts/src.sources"
done
: >"$apt_dir/src.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  awk -v rel="$codename" '
    $1 == "deb" {
      n = 2; if ($2 ~ /^\[/) { while ($n !~ /\]$/) n++; n++ }
      if ($(n + 1) ~ "^" rel "(-updates|-security)?$") { $1 = "deb-src"; print }
    }' "$f" >>"$apt_dir/src.list"
done
if ! grep -q . "$apt_dir/parts/src.sources" "$apt_dir/src.list"; then
  echo "sources.sh: no Debian $codename entry in the apt sources to derive source entries from" >&2
  exit 1
fi

apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/src.list"
  -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=$(id -un)"
)
apt-get "${apt_opts[@]}" -qq update

for pkg in "$@"; do
  [ -f "$dir/src/$pkg/.unpacked" ] && continue
  rm -rf "$dir/src/$pkg.tmp"
  mkdir -p "$dir/src/$pkg.tmp"
  # The newest version first (a security update); a mirror without that update's sources still
  # has the release's own.
  if ! (cd "$dir/src/$pkg.tmp" && apt-get "${apt_opts[@]}" -qq source "$pkg" >/dev/null 2>&1); then
    rm -rf "$dir/src/$pkg.tmp"/*
    (cd "$dir/src/$pkg.tmp" && apt-get "${apt_opts[@]}" -qq source "$pkg/$codename" >/dev/null)
  fi
  tree=$(find "$dir/src/$pkg.tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [ -n "$tree" ] || { echo "sources.sh: $pkg did not unpack" >&2; exit 1; }
  rm -rf "$dir/src/$pkg"
  mv "$tree" "$dir/src/$pkg"
  rm -rf "$dir/src/$pkg.tmp"
  touch "$dir/src/$pkg/.unpacked"
done
