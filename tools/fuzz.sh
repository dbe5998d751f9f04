#!/usr/bin/env bash
# Builds the parser fuzz targets with clang's libFuzzer (address and undefined-behaviour
# sanitizers on) and runs each for a bounded time from its seed corpus in tests/fuzz/corpus.
#   fuzz.sh [SECONDS_EACH]    (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
out=build/fuzz
mkdir -p "$out"
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I.)
declare -A sources=(
  [catalogue]="services/catalogue_parse.cpp platform/outside_text.cpp"
  [push_payload]="services/push_payload.cpp platform/outside_text.cpp"
  [config_document]=platform/remote_config.cpp
  [prefs_text]="platform/prefs.cpp platform/safe_file.cpp platform/outside_text.cpp"
)
for target in "${!sources[@]}"; do
  read -ra files <<<"${sources[$target]}"
  clang++ "${flags[@]}" "tests/fuzz/${target}_fuzz.cpp" "${files[@]}" -o "$out/$target"
  # A scratch copy: what the run finds stays out of the repository.
  corpus=$(mktemp -d)
  cp tests/fuzz/corpus/"$target"/* "$corpus"/
  echo "fuzz.sh: $target for ${seconds}s"
  "$out/$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=1024 \
    -artifact_prefix="$out/$target-" "$corpus" 2>"$out/$target.log" \
    || { tail -n 40 "$out/$target.log"; rm -rf "$corpus"; exit 1; }
  tail -n 1 "$out/$target.log"
  rm -rf "$corpus"
done
