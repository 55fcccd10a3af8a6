#!/usr/bin/env bash
# What the game's window costs, at 450x800 on a private X server (Xvfb), against its budgets:
#   first drawn frame after exec <= 150 ms, CPU per drawn frame in play <= 2 ms (the mean,
#   and the 95th percentile over a run that ends on the knife's pop-up turning its rays),
#   idle window <= 2 % of a core, resident memory after ten minutes of play <= 60 MB.
# Usage: bench/window-cost.sh [BUILD] (default build). SOAK_SECONDS=600 sets the length of
# the memory run (shorter runs are reported as such). Runs on at most 4 cores.
# WINDOW_COST_JSON=FILE also writes the figures there as JSON (scripts/run-benchmarks).
set -euo pipefail
build=${1:-build}
soak=${SOAK_SECONDS:-600}
game=$build/app/cubeharbor
prefs=$build/app/cubeharbor-prefs
[ -x "$game" ] || { echo "window-cost: $game is not built" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "window-cost: needs Xvfb (scripts/install-deps)" >&2; exit 1; }

tmp=$(mktemp -d)
display=:$((100 + RANDOM % 800))
# The window takes 90 % of the usable height: 889 rows make it 450 x 800.
Xvfb "$display" -screen 0 1000x889x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT
sleep 1
export DISPLAY=$display
# Sound is mixed as on a desktop (into SDL's dummy card, which takes it at the card's pace),
# so its cost counts.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
run=(taskset -c 0-3 "$game")

field() { grep -o "\"$2\":[0-9.]*" <<<"$1" | head -1 | cut -d: -f2; }
section() { grep -o "\"$2\":{[^}]*}" <<<"$1"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# A played-in data folder: the guided first game is done, so a game starts straight away.
played=$tmp/played
mkdir -p "$played"
"$prefs" --data-dir "$played" set --as bool new_user true >/dev/null

# 1. First drawn frame: from just before exec to the first present; median of five starts.
firsts=()
for i in 1 2 3 4 5; do
  t0=$(date +%s%N)
  "${run[@]}" --data-dir "$played" --frames 1 --stats "$tmp/first.json" 2>/dev/null
  t1=$(field "$(cat "$tmp/first.json")" first_frame_unix_ns)
  firsts+=($(((t1 - t0) / 1000000)))
done
first_ms=$(printf '%s\n' "${firsts[@]}" | sort -n | sed -n 3p)

# 2. Play: a bot plays for 130 s; the CPU of a drawn frame (tick, drawing and present). It
# plays the first 90 s or so; then the knife's guide pop-up waits for a tap (the bot does not
# take it) with its rays turning, a quarter of the frames.
"${run[@]}" --data-dir "$played" --bot greedy --frames 7800 --stats "$tmp/play.json" 2>/dev/null
play=$(cat "$tmp/play.json")
drawn=$(section "$play" drawn)
play_ms=$(field "$drawn" cpu_ms_mean)
play_p95=$(field "$drawn" cpu_ms_p95)
play_frames=$(field "$drawn" frames)
play_max=$(field "$drawn" cpu_ms_max)

# 3. Idle: the window left alone (a fresh folder: the guided first game waits for its first
# move; a played-in folder: the board waits for the player), CPU over 10 s after 3 s.
idle() {
  "${run[@]}" --data-dir "$1" 2>/dev/null &
  local pid=$!
  sleep 3
  local a b
  a=$(cpu_ticks $pid)
  sleep 10
  b=$(cpu_ticks $pid)
  kill -TERM $pid
  wait $pid || true
  awk -v d=$((b - a)) -v hz="$hz" 'BEGIN { printf "%.1f", d * 100 / hz / 10 }'
}
idle_fresh=$(idle "$tmp/fresh")
idle_played=$(idle "$played")

# 4. Memory: a bot plays for SOAK_SECONDS; resident memory at the end (and its peak).
"${run[@]}" --data-dir "$played" --bot greedy 2>/dev/null &
pid=$!
peak=0
end=$((SECONDS + soak))
while [ $SECONDS -lt $end ]; do
  sleep 5
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  [ "$rss" -gt "$peak" ] && peak=$rss
done
rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
kill -TERM $pid
wait $pid || true

verdict() { awk -v v="$1" -v b="$2" 'BEGIN { print (v <= b) ? "ok" : "OVER" }'; }
printf '%-34s %10s %10s  %s\n' "figure (450x800)" measured budget verdict
printf '%-34s %10s %10s  %s\n' "first drawn frame after exec (ms)" "$first_ms" 150 "$(verdict "$first_ms" 150)"
printf '%-34s %10s %10s  %s\n' "CPU per drawn frame in play (ms)" "$play_ms" 2 "$(verdict "$play_ms" 2)"
printf '%-34s %10s %10s  %s\n' "  p95, with the knife pop-up (ms)" "$play_p95" 2 "$(verdict "$play_p95" 2)"
printf '%-34s %10s %10s  %s\n' "  max; frames drawn of 7800" "$play_max" "" "$play_frames"
printf '%-34s %10s %10s  %s\n' "idle, guided game waiting (%)" "$idle_fresh" 2 "$(verdict "$idle_fresh" 2)"
printf '%-34s %10s %10s  %s\n' "idle, board waiting (%)" "$idle_played" 2 "$(verdict "$idle_played" 2)"
printf '%-34s %10s %10s  %s\n' "RSS after ${soak}s of play (MB)" "$((rss / 1024))" 60 "$(verdict $((rss / 1024)) 60)"
printf '%-34s %10s\n' "  peak RSS (MB)" "$((peak / 1024))"
if [ -n "${WINDOW_COST_JSON:-}" ]; then
  printf '{"first_frame_ms": %s, "play_frame_ms": %s, "play_frame_p95_ms": %s, "play_frame_max_ms": %s, "idle_guided_pct": %s, "idle_board_pct": %s, "rss_mb": %s, "soak_s": %s}\n' \
    "$first_ms" "$play_ms" "$play_p95" "$play_max" "$idle_fresh" "$idle_played" \
    "$((rss / 1024))" "$soak" >"$WINDOW_COST_JSON"
fi
echo "first starts (ms): ${firsts[*]}"
