#!/usr/bin/env bash
# Fails when a symbol of namespace norv is defined in more than one library: each class and
# function has one home. Reads the static libraries of a build folder (default: build).
# Weak definitions (inline functions, templates) may legitimately appear in several.
set -euo pipefail
build="${1:-build}"
# Only the libraries the current build graph makes: an old build folder may still hold the
# archive of a library that has since been removed or renamed.
if [ -f "$build/build.ninja" ] && command -v ninja >/dev/null; then
  mapfile -t libs < <(ninja -C "$build" -t targets all 2>/dev/null |
    sed -n 's|^\(src/[^:]*libnorv_[^:/]*\.a\): .*|\1|p' | sort -u | sed "s|^|$build/|" |
    while read -r lib; do [ -f "$lib" ] && echo "$lib"; done)
else
  mapfile -t libs < <(find "$build/src" -name 'libnorv_*.a' | sort)
fi
if [ "${#libs[@]}" -eq 0 ]; then
  echo "check_symbols: no libnorv_*.a under $build/src" >&2
  exit 1
fi
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
for lib in "${libs[@]}"; do
  name=$(basename "$lib" .a)
  # Strong definitions only (text, data, read-only data, bss) whose mangled name names norv.
  nm --defined-only --extern-only "$lib" 2>/dev/null |
    awk -v lib="${name#lib}" '$2 ~ /^[TDRB]$/ && $3 ~ /4norv/ { print $3, lib }'
done | sort -u >"$listing"
duplicates=$(awk '{ count[$1]++; libs[$1] = libs[$1] " " $2 } END { for (s in count) if (count[s] > 1) print s ":" libs[s] }' "$listing")
if [ -n "$duplicates" ]; then
  echo "check_symbols: norv symbols defined in more than one library:" >&2
  while IFS= read -r line; do
    symbol=${line%%:*}
    echo "  $(echo "$symbol" | c++filt) —${line#*:}" >&2
  done <<<"$duplicates"
  exit 1
fi
echo "check_symbols: $(wc -l <"$listing") norv symbols, each defined in one library (${#libs[@]} libraries)"
