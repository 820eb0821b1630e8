#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster on 127.0.0.1 for the tests.
#   scripts/pg.sh start DIR   prints the environment the tests read (eval it)
#   scripts/pg.sh stop DIR
#   scripts/pg.sh resume DIR  starts a stopped cluster again, on the port it had
# PostgreSQL refuses to run as root, so as root the cluster runs as the postgres user.
set -euo pipefail

cmd=${1:?start, stop or resume}
dir=${2:?cluster directory}
port=${TARVOLIN_PGPORT:-55432}
# Another cluster (a developer's own) may hold the port: take the next free one.
port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
bin=/usr/lib/postgresql/15/bin

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

run_server() {
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -c port=$1 -c unix_socket_directories=$dir -c fsync=off -c full_page_writes=off" \
    start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
}

case "$cmd" in
start)
  while port_busy "$port"; do port=$((port + 1)); done
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  printf '%s\n' "$password" >"$dir.pw"
  [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir.pw"
  chmod 600 "$dir.pw"
  as_owner "$bin/initdb" -D "$dir/data" -U tarvolin --pwfile="$dir.pw" --auth-local=trust \
    --auth-host=scram-sha-256 --encoding=UTF8 --locale=C.UTF-8 --lc-collate=C >"$dir.init.log" 2>&1 ||
    { cat "$dir.init.log" >&2; exit 1; }
  run_server "$port"
  printf '%s\n' "$port" >"$dir.port"
  echo "export TARVOLIN_PGHOST=127.0.0.1 TARVOLIN_PGPORT=$port TARVOLIN_PGUSER=tarvolin TARVOLIN_PGPASSWORD=$password"
  ;;
stop)
  [ -d "$dir/data" ] && as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
  ;;
resume)
  # The clients keep the address they connected to, so the port must be the one it had.
  [ -f "$dir.port" ] || { echo "no cluster was started in $dir" >&2; exit 1; }
  port=$(cat "$dir.port")
  if port_busy "$port"; then echo "port $port is taken: the cluster cannot start on it again" >&2; exit 1; fi
  run_server "$port"
  ;;
*)
  echo "usage: $0 start|stop|resume DIR" >&2
  exit 2
  ;;
esac
