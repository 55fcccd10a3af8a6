#!/usr/bin/env bash
# How long an offline headless start takes, from exec until the game is configured (a script
# of one `wait-ready`, the process's exit included): the median of 21 starts, in ms, against
# its goal of 20 ms. Usage: bench/start-time.sh [BUILD] (default build); --json prints
# {"start_ms": M, "shared_libraries": N}.
set -euo pipefail
build=${1:-build}
game=$build/app/cubeharbor
[ -x "$game" ] || { echo "start-time: $game is not built" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo wait-ready >"$tmp/script.txt"
"$game" --headless --data-dir "$tmp/data" --script "$tmp/script.txt" >/dev/null  # the store made
times=()
for _ in $(seq 21); do
  t0=$(date +%s%N)
  "$game" --headless --data-dir "$tmp/data" --script "$tmp/script.txt" >/dev/null
  t1=$(date +%s%N)
  times+=($(((t1 - t0) / 1000)))
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 11p)
libs=$(ldd "$game" | grep -c '=>' || true)
ms=$(awk -v us="$median" 'BEGIN { printf "%.1f", us / 1000 }')
if [ "${2:-}" = "--json" ]; then
  printf '{"start_ms": %s, "shared_libraries": %s}\n' "$ms" "$libs"
else
  printf 'offline start to configured (ms): %s (goal <= 20); shared libraries loaded: %s\n' \
    "$ms" "$libs"
fi
