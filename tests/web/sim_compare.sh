#!/usr/bin/env bash
# The simulator built for node must print exactly what the native one prints for the same
# seed and options (both bots, skills, resumes): the game's rules and numbers do not depend
# on the platform.
#   tests/web/sim_compare.sh NATIVE_BUILD WEB_BUILD
set -euo pipefail
native="$1/app/cubeharbor-sim"
web="$2/app/cubeharbor-sim.js"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args=(--games 6 --seed 11 --bot greedy,random --skills --resume-every 40)
"$native" "${args[@]}" --jobs 2 >"$work/native.json" 2>/dev/null
NODE_OPTIONS=--no-experimental-fetch node "$web" "${args[@]}" >"$work/web.json" 2>/dev/null
if cmp -s "$work/native.json" "$work/web.json"; then
  echo "ok   the simulator under node prints what the native one prints ($(wc -c <"$work/web.json") bytes)"
else
  echo "FAIL the simulator under node differs from the native one:"
  diff "$work/native.json" "$work/web.json" | head -20
  exit 1
fi
