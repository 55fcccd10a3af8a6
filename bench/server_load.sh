#!/usr/bin/env bash
# Event posts per second that cubeharbor-server takes from 8 kept-alive clients (wrk), on an
# SQLite file and on a throw-away PostgreSQL 15, loopback only. The server gets two cores and
# wrk two (taskset), each run is bounded by timeouts, and every answer must be a 200: the
# stored event count is checked against what wrk saw answered.
#
#   bench/server_load.sh [SERVER_BINARY] [SECONDS]     (default build/server/cubeharbor-server, 10)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
server=${1:-$here/../build/server/cubeharbor-server}
seconds=${2:-10}
command -v wrk >/dev/null || { echo "server_load: wrk is missing (scripts/install-deps)"; exit 1; }
[ -x "$server" ] || { echo "server_load: no server binary at $server"; exit 1; }

work=$(mktemp -d /tmp/cubeharbor-load.XXXXXX)
server_pid=""
pg_bin=""
as_pg=()
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  if [ -n "$pg_bin" ] && [ -f "$work/pg/postmaster.pid" ]; then
    "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# Starts the server on a free port with the given database; sets server_pid and port.
start_server() {
  : >"$work/out"
  taskset -c 0,1 "$server" --listen 127.0.0.1:0 --db "$1" --data-dir "$work/data" --threads "${threads:-4}" \
    >"$work/out" 2>"$work/access.log" &
  server_pid=$!
  for _ in $(seq 100); do
    grep -q "listening on" "$work/out" 2>/dev/null && break
    sleep 0.1
  done
  port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/out")
  [ -n "$port" ] || { echo "server_load: the server did not start"; cat "$work/access.log"; exit 1; }
}

stop_server() {
  kill "$server_pid"
  wait "$server_pid" || true
  server_pid=""
}

# One run: prints "NAME rps=... errors=..." and checks the stored count.
run_load() {
  local name=$1 db=$2
  start_server "$db"
  # The largest the SQLite WAL gets while the load runs.
  ( max=0; while kill -0 "$server_pid" 2>/dev/null; do
      size=$(stat -c %s "$db-wal" 2>/dev/null || echo 0)
      [ "$size" -gt "$max" ] && max=$size && echo "$max" >"$work/wal-max"
      sleep 0.2
    done ) &
  local line
  line=$(timeout $((seconds + 30)) taskset -c 2,3 wrk -t 2 -c 8 -d "${seconds}s" --timeout 5s \
    -s "$here/server_event_post.lua" "http://127.0.0.1:$port/" | grep '^RESULT')
  stop_server
  local stored
  stored=$(timeout 120 "$server" report --db "$db" | python3 -c 'import json,sys; print(json.load(sys.stdin)["eventCount"])')
  echo "$name ${line#RESULT } stored=$stored"
  local requests errors=0
  requests=$(sed 's/.* requests=\([0-9]*\).*/\1/' <<<"$line")
  for k in connect read write status timeout; do
    errors=$((errors + $(sed "s/.* $k=\([0-9]*\).*/\1/" <<<"$line")))
  done
  # wrk stops with requests still in flight: those may be stored without being counted.
  if [ "$errors" -ne 0 ] || [ "$stored" -lt "$requests" ] || [ "$stored" -gt $((requests + 8)) ]; then
    echo "server_load: $name had $errors errors, $stored stored of $requests answered"
    exit 1
  fi
}

run_load sqlite "$work/load.db"
echo "sqlite WAL at most: $(( $(cat "$work/wal-max" 2>/dev/null || echo 0) / 1024 )) KiB"

for dir in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
  [ -x "$dir/initdb" ] && { pg_bin=$dir; break; }
done
if [ -z "$pg_bin" ]; then
  echo "postgresql: skipped (no server binaries; scripts/install-deps installs them)"
  exit 0
fi
mkdir -p "$work/pgsock"
if [ "$(id -u)" -eq 0 ]; then
  as_pg=(runuser -u postgres --)
  chown postgres "$work" "$work/pgsock"
fi
"${as_pg[@]}" "$pg_bin/initdb" -D "$work/pg" -U cubeharbor -A trust -E UTF8 --locale=C >/dev/null
pg_port=$(free_port)
# Durable settings as shipped (fsync and synchronous_commit on): a post is acknowledged once
# PostgreSQL has flushed it.
"${as_pg[@]}" taskset -c 0,1 "$pg_bin/pg_ctl" -D "$work/pg" -l "$work/pg.log" -w -t 60 \
  -o "-p $pg_port -k $work/pgsock -c listen_addresses=127.0.0.1" start >/dev/null
threads=8 run_load postgresql "postgresql://cubeharbor@127.0.0.1:$pg_port/postgres"
