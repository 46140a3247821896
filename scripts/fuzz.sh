#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side for the given number
# of seconds; fails when any of them finds a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-45}
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DNORV_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)"

shared="${NORV_SHARED_DIR:-../shared}/data/icons"
seeds=()
if [ -d "$shared" ]; then
  # Real icons make good seeds when the shared data is there.
  mapfile -t seeds < <(find "$shared" -name '*.svg' -size -8k | sort | head -n 40)
fi

logs=$(mktemp -d)
pids=()
names=()
for target in build-fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="fuzz/corpus/${name#fuzz_}"
  work="$logs/$name.corpus"
  mkdir -p "$work"
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  [ "${#seeds[@]}" -gt 0 ] && cp -t "$work"/ "${seeds[@]}"
  echo "[fuzz] $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
    -print_final_stats=0 -artifact_prefix="$logs/$name-" "$work" >"$logs/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "[fuzz] ${names[$i]}: $(grep -E '^Done [0-9]+ runs' "$logs/${names[$i]}.log" || echo done)"
  else
    echo "[fuzz] ${names[$i]} FAILED:"
    tail -n 40 "$logs/${names[$i]}.log"
    failed=1
  fi
done
rm -rf "$logs"
exit "$failed"
