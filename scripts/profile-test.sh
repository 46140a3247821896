#!/usr/bin/env bash
# Runs ./test in a fresh clone and reports where its time goes: wall and CPU (user+sys, the
# process and everything it waited for) of each phase, and the costliest tests by CPU.
#
#   taskset -c 0,1 scripts/profile-test.sh [repository] [clone folder]
#   scripts/profile-test.sh --report <clone folder>.profile    (the tables of an earlier run)
#
# Defaults: this repository's HEAD, cloned into ./build-profile/clone. No compiler cache (as
# on CI). Each cmake and ctest call of ./test goes through a shim that times it; before ctest
# runs, each test executable is swapped for a wrapper that times the test it runs. Apt, the
# symbol check and the fuzz runs are what remains of the whole. Figures and logs go to
# <clone folder>.profile/; the tables are printed at the end (also when a test fails).
set -uo pipefail

# The tables of a run: phases in order (the gaps between them are apt and the symbol
# check; after the last build come the fuzz runs), the load, the costliest tests.
report() {
  local out=$1 start end prev sum_cpu s e wall cpu label gap loads
  read -r start end <"$out/span"
  min() { echo "$1 / 60" | bc -l; }
  printf '| phase | wall min | CPU min |\n|---|---:|---:|\n'
  prev=$start
  sum_cpu=0
  while read -r s e wall cpu label; do
    gap=$(echo "$s - $prev" | bc)
    if (($(echo "$gap > 5" | bc))); then printf '| (between: apt, symbol check) | %.1f | |\n' "$(min "$gap")"; fi
    printf '| %s | %.1f | %.1f |\n' "$label" "$(min "$wall")" "$(min "$cpu")"
    sum_cpu=$(echo "$sum_cpu + $cpu" | bc)
    prev=$e
  done <"$out/phases"
  read -r wall cpu _ <"$out/total"
  printf '| fuzz runs (after the last build) | %.1f | |\n' "$(min "$(echo "$end - $prev" | bc)")"
  printf '| rest (apt, symbol check, fuzz runs) | | %.1f |\n' "$(min "$(echo "$cpu - $sum_cpu" | bc)")"
  printf '| **total** | **%.1f** | **%.1f** |\n' "$(min "$wall")" "$(min "$cpu")"
  echo
  loads=$(awk '{print $2}' "$out/load" | sort -n)
  echo "load average (1 min) during the run: lowest $(head -n1 <<<"$loads"), median $(awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}' <<<"$loads"), highest $(tail -n1 <<<"$loads")"
  echo
  printf '| test | CPU s | wall s |\n|---|---:|---:|\n'
  sort -k2,2 -nr "$out/tests" | head -n 20 | awk '{printf "| %s | %.0f | %.0f |\n", $3, $2, $1}'
  echo
  echo "tests: $(wc -l <"$out/tests"), their CPU $(awk '{s += $2} END {printf "%.1f", s / 60}' "$out/tests") min"
  grep -E 'tests passed|tests failed' "$out/ctest.log"
}
if [ "${1:-}" = --report ]; then
  report "$2"
  exit
fi

here=$(cd "$(dirname "$0")/.." && pwd)
repo=${1:-$here}
clone=${2:-$here/build-profile/clone}
out="$clone.profile"
rm -rf "$clone" "$out"
mkdir -p "$(dirname "$clone")" "$out/bin"
git clone -q "$repo" "$clone" || exit 1
out=$(cd "$out" && pwd)

# Times a command: "<wall s> <CPU s> <status>" into the file $1. The CPU is perf's task
# clock, which counts every descendant (a web engine's helper processes too, which their
# parent does not always reap, so getrusage would miss them).
cat >"$out/bin/measure" <<'EOF2'
#!/usr/bin/env bash
file=$1; shift
start=$(date +%s.%N)
perf stat -x, -e task-clock -o "$file.perf" -- "$@"
status=$?
cpu=$(awk -F, '/task-clock/ {printf "%.3f", $1 / 1000}' "$file.perf")
echo "$(echo "$(date +%s.%N) - $start" | bc) ${cpu:-0} $status" >"$file"
rm -f "$file.perf"
exit $status
EOF2

# The shims: time every configure, build and ctest run; wrap the test executables first.
cat >"$out/bin/cmake" <<EOF
#!/usr/bin/env bash
label="cmake \$*"
case " \$* " in
  *" --build "*) label="build \$(printf '%s\n' "\$@" | sed -n '/^--build\$/{n;p}')" ;;
  *" -S "*) label="configure \$(printf '%s\n' "\$@" | sed -n '/^-B\$/{n;p}')" ;;
esac
start=\$(date +%s.%N)
"$out/bin/measure" "$out/t.\$\$" /usr/bin/cmake "\$@"
status=\$?
echo "\$start \$(date +%s.%N) \$(cut -d' ' -f1,2 "$out/t.\$\$") \$label" >>"$out/phases"
rm -f "$out/t.\$\$"
exit \$status
EOF
cat >"$out/bin/ctest" <<EOF
#!/usr/bin/env bash
dir=.
args=("\$@")
for ((i = 0; i < \${#args[@]}; i++)); do
  [ "\${args[\$i]}" = --test-dir ] && dir=\${args[\$((i + 1))]}
done
# Each test executable becomes a wrapper that times the test it runs.
find "\$dir/tests" -maxdepth 3 -type f -executable -name 'norv_*_tests' | while read -r exe; do
  mv "\$exe" "\$exe.real"
  printf '#!/usr/bin/env bash\nexec "$out/bin/time-test" "%s" "\$@"\n' "\$(cd "\$(dirname "\$exe")" && pwd)/\$(basename "\$exe").real" >"\$exe"
  chmod +x "\$exe"
done
start=\$(date +%s.%N)
"$out/bin/measure" "$out/t.\$\$" /usr/bin/ctest "\$@" 2>&1 | tee -a "$out/ctest.log"
status=\${PIPESTATUS[0]}
echo "\$start \$(date +%s.%N) \$(cut -d' ' -f1,2 "$out/t.\$\$") ctest \$dir" >>"$out/phases"
rm -f "$out/t.\$\$"
exit \$status
EOF
cat >"$out/bin/time-test" <<EOF
#!/usr/bin/env bash
real=\$1; shift
name=
for a in "\$@"; do
  case \$a in
    --gtest_filter=*) name=\${a#--gtest_filter=} ;;
    --gtest_list_tests) exec "\$real" "\$@" ;;
  esac
done
# Tests run without a filter (one process per variant) are told apart by their environment.
[ -n "\$name" ] || name="\$(basename "\$real" .real)[\${QSG_RHI_BACKEND:-}\${QT_QUICK_BACKEND:-}]"
case \$real in */sanitize/*|*/asan/*) name="sanitize:\$name" ;; esac
t=\$(mktemp)
"$out/bin/measure" "\$t" "\$real" "\$@"
status=\$?
echo "\$(cut -d' ' -f1,2 "\$t") \$name" >>"$out/tests"
rm -f "\$t"
exit \$status
EOF
chmod +x "$out/bin/"*

(while sleep 30; do echo "$(date +%s) $(cut -d' ' -f1-3 /proc/loadavg)"; done) >"$out/load" &
sampler=$!
cd "$clone"
start=$(date +%s.%N)
CCACHE_DISABLE=1 PATH="$out/bin:$PATH" "$out/bin/measure" "$out/total" ./test >"$out/test.log" 2>&1
status=$?
end=$(date +%s.%N)
kill "$sampler"
echo "./test exit status $status" >"$out/report"

echo "$start $end" >"$out/span"
{ echo "./test exit status $status"; report "$out"; } >"$out/report"
cat "$out/report"
exit "$status"
