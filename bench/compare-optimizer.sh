#!/usr/bin/env bash
# Tier A against SVGO on the same files, both single-threaded, in pairs that take turns.
#
#   bench/compare-optimizer.sh [build-dir] [all|twemoji|twemoji-detailed|generated] [pairs]
#
# Installs the pinned SVGO of bench/svgo into <build-dir>/bench-svgo (once), builds the
# optimizer benchmark if needed, and optimises every SVG under
# $NORV_SHARED_DIR/data/icons (default: "shared" beside the main checkout), or only its
# twemoji folder (as it is, or with more decimals), or 60 generated icons written with four
# and five decimals, arcs and paths of up to 1,500 segments, with both.
# Each pair runs Tier A and SVGO for about two seconds each, the order alternating from
# pair to pair so that a load changing during the run weighs on both; the load average is
# printed with every pair. Prints throughput per pair, bytes saved and the ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
library="${2:-all}"
pairs="${3:-6}"
export NORV_SHARED_DIR="${NORV_SHARED_DIR:-$(cd "$(git rev-parse --git-common-dir)/../.." && pwd)/shared}"
icons="$NORV_SHARED_DIR/data/icons"
case "$library" in
  all) benchmark='^TierA_AllIcons$' ;;
  twemoji) benchmark='^TierA_Twemoji$'; icons="$icons/twemoji" ;;
  twemoji-detailed)
    # The shared emoji with two more decimals on every fractional number of their path
    # data, as icon libraries exported with four or five decimals are written: every
    # path then goes through the rounding (the shared ones are mostly at three already).
    benchmark='^TierA_Folder$'
    detailed="$(mktemp -d)"
    python3 - "$icons/twemoji" "$detailed" <<'PY'
import hashlib, os, re, sys
src, dst = sys.argv[1], sys.argv[2]
number = re.compile(r'(?<![#\w])(-?\d*\.\d+)')
for name in sorted(os.listdir(src)):
    if not name.endswith('.svg'):
        continue
    text = open(os.path.join(src, name), encoding='utf-8').read()
    count = [0]
    def more(m):
        count[0] += 1
        extra = int(hashlib.md5(f"{name}{count[0]}".encode()).hexdigest()[:4], 16) % 100
        return f"{m.group(1)}{extra:02d}"
    text = re.sub(r'( d=")([^"]*)(")', lambda m: m.group(1) + number.sub(more, m.group(2)) + m.group(3), text)
    open(os.path.join(dst, name), 'w', encoding='utf-8').write(text)
PY
    icons="$detailed"
    export NORV_BENCH_ICONS="$detailed" ;;
  generated)
    # Icons as drawing tools export them: four or five decimals, view boxes from 1 to 2048
    # units, lines, curves and arcs (some near a half circle), paths of a few to 1,500
    # segments. The same 60 files every time.
    benchmark='^TierA_Folder$'
    detailed="$(mktemp -d)"
    python3 - "$detailed" <<'PY'
import os, random, sys
out, rnd = sys.argv[1], random.Random(44)
def num(v, dec):
    s = f"{v:.{dec}f}"
    if rnd.random() < 0.5 and '.' in s: s = s.rstrip('0').rstrip('.')
    if s.startswith('0.'): s = s[1:]
    elif s.startswith('-0.'): s = '-' + s[2:]
    return s if s not in ('', '-') else '0'
def path(n, size, dec):
    x, y = rnd.uniform(0, size), rnd.uniform(0, size)
    parts = ['M' + num(x, dec) + ',' + num(y, dec)]
    for _ in range(n):
        c = rnd.choice('lcCsqahvLA')
        step = size / rnd.choice([3, 10, 50, 400, 3000])
        rv = lambda: rnd.uniform(-step, step)
        pt = lambda rel: (rv(), rv()) if rel else (rnd.uniform(0, size), rnd.uniform(0, size))
        rel = c.islower()
        if c in 'hHvV':
            parts.append(c + num(rv() if rel else rnd.uniform(0, size), dec)); continue
        if c in 'aA':
            chord = pt(rel); r = abs(rv()) + 0.001
            if rnd.random() < 0.3: r = (chord[0] ** 2 + chord[1] ** 2) ** .5 / 2 * rnd.choice([1, 1.0001, .9999])
            ry = r if rnd.random() < .6 else abs(rv()) + .001
            parts.append(c + num(r, dec) + ' ' + num(ry, dec) + ' ' + rnd.choice(['0', '30', num(rnd.uniform(-90, 90), dec)]) +
                         ' ' + rnd.choice('01') + ' ' + rnd.choice('01') + ' ' + num(chord[0], dec) + ' ' + num(chord[1], dec))
            continue
        k = {'l': 1, 'c': 3, 's': 2, 'q': 2}[c.lower()]
        pts = []
        for i in range(k):
            pts.append(pts[-1] if rnd.random() < 0.1 and pts else (0.0, 0.0) if rnd.random() < 0.05 and rel else pt(rel))
        parts.append(c + ' '.join(num(a, dec) + ',' + num(b, dec) for a, b in pts))
    return ''.join(parts)
for i in range(60):
    size, dec = rnd.choice([1, 16, 24, 36, 100, 512, 2048]), rnd.choice([4, 5])
    els = []
    for _ in range(rnd.randint(1, 12)):
        d = path(rnd.choice([3, 8, 20, 60, 200, 1500]), size, dec)
        extra = f' stroke="#{rnd.randint(0, 0xffffff):06X}" stroke-width="{num(rnd.uniform(.001, 3), dec)}"' if rnd.random() < .3 else ''
        els.append(f'<path fill="#{rnd.randint(0, 0xffffff):06X}"{extra} d="{d}"/>')
    open(os.path.join(out, f'generated-{i:02d}.svg'), 'w').write(
        f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {size} {size}">' + ''.join(els) + '</svg>')
PY
    icons="$detailed"
    export NORV_BENCH_ICONS="$detailed" ;;
  *) echo "library must be all, twemoji, twemoji-detailed or generated" >&2; exit 1 ;;
esac
[ -d "$icons" ] || { echo "no icons under $icons" >&2; exit 1; }
command -v node >/dev/null && command -v npm >/dev/null || { echo "node and npm are needed" >&2; exit 1; }

if [ ! -x "$build/bench/optimizer_bench" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j 3 --target optimizer_bench >/dev/null
fi

peer="$build/bench-svgo"
if ! cmp -s bench/svgo/package-lock.json "$peer/package-lock.json" || [ ! -d "$peer/node_modules/svgo" ]; then
  echo "[compare] installing the pinned svgo into $peer"
  mkdir -p "$peer"
  cp bench/svgo/package.json bench/svgo/package-lock.json "$peer/"
  (cd "$peer" && npm ci --no-audit --no-fund --silent >/dev/null)
fi
echo "[compare] svgo $(node -p "require('$(realpath "$peer")/node_modules/svgo/package.json').version"), node $(node --version)"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp" ${detailed:+"$detailed"}' EXIT

# SVGO: every file read once, one warm-up round, then the whole corpus again and again for
# about 2 s; node runs JavaScript on one thread.
cat >"$peer/svgo-run.mjs" <<'JS'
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
const cpuStart = process.cpuUsage();
let elapsed = 0;
while (elapsed < 2) {
  round();
  rounds++;
  elapsed = Number(process.hrtime.bigint() - start) / 1e9;
}
const cpu = process.cpuUsage(cpuStart);
const cpuSeconds = (cpu.user + cpu.system) / 1e6;
console.log(JSON.stringify({ files: files.length, bytesIn, bytesOut, seconds: elapsed / rounds, cpuSeconds: cpuSeconds / rounds }));
JS

tier_a() {
  "$build/bench/optimizer_bench" --benchmark_filter="$benchmark" --benchmark_min_time=2 \
    --benchmark_format=json 2>/dev/null >"$tmp/tiera-$1.json"
}
svgo() {
  (cd "$peer" && node svgo-run.mjs "$icons") >"$tmp/svgo-$1.json"
}
load() { cut -d' ' -f1 /proc/loadavg; }

for ((i = 1; i <= pairs; i++)); do
  before=$(load)
  if ((i % 2)); then tier_a "$i"; svgo "$i"; else svgo "$i"; tier_a "$i"; fi
  echo "$before $(load)" >"$tmp/load-$i"
done

python3 - "$tmp" "$pairs" "$library" <<'PY'
import json, statistics, sys
tmp, pairs, library = sys.argv[1], int(sys.argv[2]), sys.argv[3]
mb = 1e6
ratios, tier_rates, svgo_rates, tier_files, svgo_files, tier_cpu, svgo_cpu = [], [], [], [], [], [], []
print(f"pair | load before -> after | Tier A MB/s | SVGO MB/s | ratio")
for i in range(1, pairs + 1):
    bench = json.load(open(f"{tmp}/tiera-{i}.json"))["benchmarks"][0]
    svgo = json.load(open(f"{tmp}/svgo-{i}.json"))
    load = open(f"{tmp}/load-{i}").read().split()
    t = bench["bytes_per_second"] / mb
    s = svgo["bytesIn"] / svgo["seconds"] / mb
    tier_rates.append(t); svgo_rates.append(s); ratios.append(t / s)
    # Files per second and CPU milliseconds per file (both run on one thread).
    unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[bench["time_unit"]]
    tier_files.append(bench["files"] / (bench["real_time"] * unit))
    tier_cpu.append(bench["cpu_time"] * unit * 1e3 / bench["files"])
    svgo_files.append(svgo["files"] / svgo["seconds"])
    svgo_cpu.append(svgo["cpuSeconds"] * 1e3 / svgo["files"])
    first = "Tier A" if i % 2 else "SVGO"
    print(f"{i:4d} | {load[0]:>6} -> {load[1]:<6} | {t:11.2f} | {s:9.2f} | {t / s:5.1f}x  ({first} first)")
bytes_in, tier_out = bench["bytes_in"], bench["bytes_out"]
def saved(a, b): return 100.0 * (a - b) / a
print(f"library: {library}, files: {int(bench['files'])}, input: {bytes_in / mb:.2f} MB")
med = statistics.median
print(f"Tier A : median {med(tier_rates):8.2f} MB/s, {med(tier_files):8.0f} files/s, {med(tier_cpu):7.3f} CPU ms/file, saved {bytes_in - tier_out:9.0f} bytes ({saved(bytes_in, tier_out):.2f} %)")
print(f"SVGO   : median {med(svgo_rates):8.2f} MB/s, {med(svgo_files):8.0f} files/s, {med(svgo_cpu):7.3f} CPU ms/file, saved {svgo['bytesIn'] - svgo['bytesOut']:9.0f} bytes ({saved(svgo['bytesIn'], svgo['bytesOut']):.2f} %)")
print(f"Tier A throughput / SVGO throughput: median {statistics.median(ratios):.1f}x, pairs {min(ratios):.1f}-{max(ratios):.1f}x")
PY
