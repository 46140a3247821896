#!/usr/bin/env bash
# Tier A against SVGO 4 on the same files, both single-threaded, in one run.
#
#   bench/compare-optimizer.sh [build-dir]
#
# Installs SVGO 4 from npm into a temporary folder (removed afterwards), builds the
# optimizer benchmark if needed, optimises every SVG under $NORV_SHARED_DIR/data/icons
# (default ../shared) with both, and prints throughput, bytes saved and the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
export NORV_SHARED_DIR="${NORV_SHARED_DIR:-$(cd .. && pwd)/shared}"
icons="$NORV_SHARED_DIR/data/icons"
[ -d "$icons" ] || { echo "no icons under $icons" >&2; exit 1; }
command -v node >/dev/null && command -v npm >/dev/null || { echo "node and npm are needed" >&2; exit 1; }

if [ ! -x "$build/bench/optimizer_bench" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j 3 --target optimizer_bench >/dev/null
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
echo "[compare] installing svgo@4 into $tmp"
npm install --prefix "$tmp" --no-audit --no-fund --silent svgo@4 >/dev/null
echo "[compare] svgo $(node -p "require('$tmp/node_modules/svgo/package.json').version"), node $(node --version)"

# Tier A: Google Benchmark, JSON out (one thread, the whole corpus per iteration).
"$build/bench/optimizer_bench" --benchmark_filter='^TierA_AllIcons$' --benchmark_min_time=3 \
  --benchmark_format=json >"$tmp/tiera.json" 2>/dev/null

# SVGO: every file read once, then optimise the whole corpus repeatedly for about 3 s
# after one warm-up round; node runs JavaScript on one thread.
cat >"$tmp/svgo-run.mjs" <<'JS'
import { optimize } from 'svgo';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
const files = [];
const walk = (dir) => {
  for (const name of readdirSync(dir).sort()) {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) walk(p);
    else if (name.endsWith('.svg')) files.push(readFileSync(p, 'utf8'));
  }
};
walk(process.argv[2]);
const bytesIn = files.reduce((n, f) => n + Buffer.byteLength(f), 0);
const round = () => files.reduce((n, f) => n + Buffer.byteLength(optimize(f, { multipass: false }).data), 0);
const bytesOut = round();
let rounds = 0;
const start = process.hrtime.bigint();
let elapsed = 0;
while (elapsed < 3) {
  round();
  rounds++;
  elapsed = Number(process.hrtime.bigint() - start) / 1e9;
}
console.log(JSON.stringify({ files: files.length, bytesIn, bytesOut, seconds: elapsed / rounds }));
JS
(cd "$tmp" && node svgo-run.mjs "$icons") >"$tmp/svgo.json"

python3 - "$tmp/tiera.json" "$tmp/svgo.json" <<'PY'
import json, sys
bench = json.load(open(sys.argv[1]))["benchmarks"][0]
svgo = json.load(open(sys.argv[2]))
mb = 1e6
tier_rate = bench["bytes_per_second"] / mb
bytes_in = bench["bytes_in"]
tier_out = bench["bytes_out"]
svgo_rate = svgo["bytesIn"] / svgo["seconds"] / mb
def saved(a, b): return 100.0 * (a - b) / a
print(f"files: {int(bench['files'])}, input: {bytes_in / mb:.2f} MB")
print(f"Tier A : {tier_rate:8.2f} MB/s, saved {bytes_in - tier_out:9.0f} bytes ({saved(bytes_in, tier_out):.2f} %)")
print(f"SVGO 4 : {svgo_rate:8.2f} MB/s, saved {svgo['bytesIn'] - svgo['bytesOut']:9.0f} bytes ({saved(svgo['bytesIn'], svgo['bytesOut']):.2f} %)")
print(f"Tier A throughput / SVGO throughput: {tier_rate / svgo_rate:.1f}x (goal: at least 10x)")
PY
