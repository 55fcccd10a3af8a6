#!/usr/bin/env bash
# How long an offline headless start takes, from exec until the game is configured: a script
# of `wait-ready` and `net`, timed until the `net` line arrives (what the run does after, the
# store's last commit and the exit, is not counted). The median of 21 starts in ms, against
# its goal of 20 ms, and the shared libraries the program loads.
# Usage: bench/start-time.sh [BUILD] [--json]   (--json prints {"start_ms", "shared_libraries"})
set -euo pipefail
build=${1:-build}
game=$build/app/cubeharbor
[ -x "$game" ] || { echo "start-time: $game is not built" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'wait-ready\nnet\n' >"$tmp/script.txt"
"$game" --headless --data-dir "$tmp/data" --script "$tmp/script.txt" >/dev/null  # the store made
ms=$(/usr/bin/python3 - "$game" "$tmp" <<'PY'
import subprocess, sys, time
game, tmp = sys.argv[1], sys.argv[2]
times = []
for _ in range(21):
    t0 = time.perf_counter()
    p = subprocess.Popen([game, "--headless", "--data-dir", tmp + "/data", "--script",
                          tmp + "/script.txt"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    p.stdout.readline()
    times.append((time.perf_counter() - t0) * 1000)
    p.stdout.read()
    p.wait()
print(f"{sorted(times)[len(times) // 2]:.1f}")
PY
)
libs=$(ldd "$game" | grep -c '=>' || true)
if [ "${2:-}" = "--json" ]; then
  printf '{"start_ms": %s, "shared_libraries": %s}\n' "$ms" "$libs"
else
  printf 'offline start to configured (ms): %s (goal <= 20); shared libraries loaded: %s\n' \
    "$ms" "$libs"
fi
