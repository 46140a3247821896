#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-45}
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DNORV_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)"
for target in build-fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  # Real icons make good seeds when the shared data is there.
  shared="${NORV_SHARED_DIR:-../shared}/data/icons"
  if [ -d "$shared" ]; then
    mapfile -t seeds < <(find "$shared" -name '*.svg' -size -8k | sort | head -n 40)
    [ "${#seeds[@]}" -gt 0 ] && cp -t "$work"/ "${seeds[@]}"
  fi
  echo "[fuzz] $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
    -print_final_stats=0 "$work" 2>&1 | tail -n 3
  rm -rf "$work"
done
