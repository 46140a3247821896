#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds,
# a few at a time; prints one table row per target (runs, findings) and fails when any
# target finds a crash, a leak, a timeout or an out-of-memory input.
#
#   scripts/fuzz.sh [seconds] [target…]     e.g. scripts/fuzz.sh 600 fuzz_json fuzz_sse
#
# NORV_FUZZ_PARALLEL: targets at once (default 2). NORV_FUZZ_KEEP=1 keeps each target's
# grown corpus in build-fuzz/corpus/<name> and starts from it next time (long runs).
# NORV_JOBS: build jobs (default: all cores). NORV_FUZZ_BIN: run the targets in this folder
# as they are (a copy, so a long run survives a rebuild) instead of building.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
shift || true
parallel=${NORV_FUZZ_PARALLEL:-2}
bin=${NORV_FUZZ_BIN:-build-fuzz/fuzz}
if [ -z "${NORV_FUZZ_BIN:-}" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DNORV_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-fuzz -j "${NORV_JOBS:-$(nproc)}" >/dev/null
fi

shared="${NORV_SHARED_DIR:-../shared}/data/icons"
seeds=()
if [ -d "$shared" ]; then
  # Real icons make good seeds for the SVG readers when the shared data is there.
  mapfile -t seeds < <(find "$shared" -name '*.svg' -size -8k | sort | head -n 40)
fi

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for t in "$bin"/fuzz_*; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

run_one() {
  local name=$1 corpus="fuzz/corpus/${1#fuzz_}" work
  if [ "${NORV_FUZZ_KEEP:-0}" = 1 ]; then work="build-fuzz/corpus/$name"; else work="$logs/$name.corpus"; fi
  mkdir -p "$work"
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  case "$name" in
    fuzz_parser|fuzz_optimizer|fuzz_source|fuzz_shape_walker)
      [ "${#seeds[@]}" -gt 0 ] && cp -t "$work"/ "${seeds[@]}" ;;
  esac
  # A second folder receives what the run adds, so the seeds stay as checked in.
  nice "$bin/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$logs/$name-" "$work" \
    >"$logs/$name.log" 2>&1
}

declare -A pid_of
failed=0
report() {
  local name=$1 status=$2 log="$logs/$1.log" runs findings
  runs=$(grep -E '^stat::number_of_executed_units:' "$log" | awk '{print $2}' | tail -n1)
  findings=$(find "$logs" -maxdepth 1 -name "$name-*" | wc -l)
  printf '[fuzz] %-26s %6ss %12s runs %3s findings\n' "$name" "$seconds" "${runs:-?}" "$findings"
  [ -n "${NORV_FUZZ_LOGS:-}" ] && mkdir -p "$NORV_FUZZ_LOGS" && cp "$log" "$NORV_FUZZ_LOGS/"
  if [ "$status" != 0 ] || [ "$findings" != 0 ]; then
    failed=1
    tail -n 60 "$log"
    for f in "$logs/$name"-*; do
      [ -f "$f" ] || continue
      mkdir -p build-fuzz/findings && cp "$f" build-fuzz/findings/
      echo "[fuzz] input kept in build-fuzz/findings/$(basename "$f")"
    done
  fi
}

running=()
for name in "${targets[@]}"; do
  while [ "${#running[@]}" -ge "$parallel" ]; do
    wait -n || true
    still=()
    for n in "${running[@]}"; do
      if kill -0 "${pid_of[$n]}" 2>/dev/null; then still+=("$n"); else
        wait "${pid_of[$n]}" && s=0 || s=$?; report "$n" "$s"; fi
    done
    running=("${still[@]}")
  done
  run_one "$name" &
  pid_of[$name]=$!
  running+=("$name")
done
for n in "${running[@]}"; do
  wait "${pid_of[$n]}" && s=0 || s=$?
  report "$n" "$s"
done
exit "$failed"
