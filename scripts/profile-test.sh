#!/usr/bin/env bash
# Runs ./test in a fresh clone and reports where its time goes: wall and CPU (user+sys, the
# process and everything it waited for) of each phase, and the costliest tests by CPU.
#
#   taskset -c 0,1 scripts/profile-test.sh [repository] [clone folder]
#
# Defaults: this repository's HEAD, cloned into ./build-profile/clone. No compiler cache (as
# on CI). Each cmake and ctest call of ./test goes through a shim that times it; before ctest
# runs, each test executable is swapped for a wrapper that times the test it runs. Apt, the
# symbol check and the fuzz runs are what remains of the whole. Figures and logs go to
# <clone folder>.profile/; the tables are printed at the end (also when a test fails).
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
repo=${1:-$here}
clone=${2:-$here/build-profile/clone}
out="$clone.profile"
rm -rf "$clone" "$out"
mkdir -p "$(dirname "$clone")" "$out/bin"
git clone -q "$repo" "$clone" || exit 1
out=$(cd "$out" && pwd)

# The shims: time every configure, build and ctest run; wrap the test executables first.
cat >"$out/bin/cmake" <<EOF
#!/usr/bin/env bash
label="cmake \$*"
case " \$* " in
  *" --build "*) label="build \$(printf '%s\n' "\$@" | sed -n '/^--build\$/{n;p}')" ;;
  *" -S "*) label="configure \$(printf '%s\n' "\$@" | sed -n '/^-B\$/{n;p}')" ;;
esac
start=\$(date +%s.%N)
/usr/bin/time -q -f "%e %U %S" -o "$out/t.\$\$" /usr/bin/cmake "\$@"
status=\$?
echo "\$start \$(date +%s.%N) \$(tail -n1 "$out/t.\$\$") \$label" >>"$out/phases"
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
/usr/bin/time -q -f "%e %U %S" -o "$out/t.\$\$" /usr/bin/ctest "\$@" 2>&1 | tee -a "$out/ctest.log"
status=\${PIPESTATUS[0]}
echo "\$start \$(date +%s.%N) \$(tail -n1 "$out/t.\$\$") ctest \$dir" >>"$out/phases"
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
case \$real in */asan/*) name="asan:\$name" ;; esac
t=\$(mktemp)
/usr/bin/time -q -f "%e %U %S" -o "\$t" "\$real" "\$@"
status=\$?
echo "\$(tail -n1 "\$t") \$name" >>"$out/tests"
rm -f "\$t"
exit \$status
EOF
chmod +x "$out/bin/"*

(while sleep 30; do echo "$(date +%s) $(cut -d' ' -f1-3 /proc/loadavg)"; done) >"$out/load" &
sampler=$!
cd "$clone"
start=$(date +%s.%N)
CCACHE_DISABLE=1 PATH="$out/bin:$PATH" /usr/bin/time -q -f "%e %U %S" -o "$out/total" ./test >"$out/test.log" 2>&1
status=$?
end=$(date +%s.%N)
kill "$sampler"
echo "./test exit status $status" >"$out/report"

# The tables: phases in order (gaps between them are apt, the symbol check and the fuzz runs).
{
  printf '| phase | wall min | CPU min (user+sys) |\n|---|---:|---:|\n'
  prev=$start
  sum_cpu=0
  while read -r s e wall user sys label; do
    gap=$(echo "$s - $prev" | bc)
    if (($(echo "$gap > 5" | bc))); then printf '| (between: apt, symbol check, fuzz runs) | %.1f | |\n' "$(echo "$gap / 60" | bc -l)"; fi
    printf '| %s | %.1f | %.1f |\n' "$label" "$(echo "$wall / 60" | bc -l)" "$(echo "($user + $sys) / 60" | bc -l)"
    sum_cpu=$(echo "$sum_cpu + $user + $sys" | bc)
    prev=$e
  done <"$out/phases"
  read -r wall user sys <"$out/total"
  printf '| after the last (fuzz runs) | %.1f | |\n' "$(echo "($end - $prev) / 60" | bc -l)"
  printf '| rest (apt, symbol check, fuzz runs) | | %.1f |\n' "$(echo "($user + $sys - $sum_cpu) / 60" | bc -l)"
  printf '| **total** | **%.1f** | **%.1f** (user %.1f + sys %.1f) |\n' "$(echo "$wall / 60" | bc -l)" \
    "$(echo "($user + $sys) / 60" | bc -l)" "$(echo "$user / 60" | bc -l)" "$(echo "$sys / 60" | bc -l)"
  echo
  echo "load average (1 min) during the run: $(awk '{print $2}' "$out/load" | sort -n | sed -n '1p;$p' | paste -sd- ), median $(awk '{print $2}' "$out/load" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')"
  echo
  printf '| test | CPU s | wall s |\n|---|---:|---:|\n'
  awk '{printf "| %s | %.0f | %.0f |\n", $4, $2 + $3, $1}' "$out/tests" | sort -t'|' -k3 -nr | head -n 20
  echo
  echo "tests: $(wc -l <"$out/tests"), their CPU $(awk '{s += $2 + $3} END {printf "%.1f", s / 60}' "$out/tests") min"
  grep -E 'tests passed|tests failed' "$out/ctest.log"
} >>"$out/report"
cat "$out/report"
exit "$status"
