#!/usr/bin/env bash
# A private, throw-away PostgreSQL cluster in a folder of its own, for tests and benchmarks.
#
#   pg-cluster.sh start DIR [PRIMARY_DIR]   initdb + pg_ctl start; with PRIMARY_DIR, a hot
#                                           standby of that cluster (pg_basebackup -R); a
#                                           DIR that holds a cluster is started again.
#                                           Prints the connection URI on standard output.
#   pg-cluster.sh stop DIR [fast|immediate] stops it (default fast); DIR stays.
#   pg-cluster.sh uri DIR                   the connection URI again.
#
# The server listens only on a unix socket inside DIR (no TCP), on a port number free on
# this machine, with trust authentication for its one user; DIR is private to that user.
# Run as root, the server runs as the unprivileged user nrwtest (created when missing),
# because PostgreSQL refuses to run as root.
set -euo pipefail

bindir=${PG_BINDIR:-/usr/lib/postgresql/15/bin}
[ -x "$bindir/initdb" ] || { echo "pg-cluster.sh: no PostgreSQL server in $bindir (scripts/setup.sh installs it)" >&2; exit 2; }
"$(dirname "$0")/require.sh" python3 runuser useradd || exit 2

owner=$(id -un)
as_owner() { "$@"; }
if [ "$(id -u)" -eq 0 ]; then
  owner=nrwtest
  id "$owner" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$owner"
  as_owner() { runuser -u "$owner" -- "$@"; }
fi

free_port() {
  python3 - <<'PY'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
PY
}

uri() {
  local dir port
  dir=$(cd "$1" && pwd)
  port=$(cat "$dir/port")
  echo "postgresql://$owner@/nrw?host=$dir/socket&port=$port"
}

start() {
  local dir=$1 primary=${2:-} port
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  port=$(free_port)
  echo "$port" >"$dir/port"
  mkdir -p "$dir/socket"
  chmod 700 "$dir/socket"
  [ "$owner" = "$(id -un)" ] || chown -R "$owner" "$dir"
  local existing=
  [ -f "$dir/data/PG_VERSION" ] && existing=1
  if [ -n "$existing" ]; then
    :
  elif [ -z "$primary" ]; then
    as_owner "$bindir/initdb" -D "$dir/data" -U "$owner" --auth=trust --no-locale -E UTF8 \
      --no-sync >"$dir/initdb.log"
  else
    primary=$(cd "$primary" && pwd)
    as_owner "$bindir/pg_basebackup" -h "$primary/socket" -p "$(cat "$primary/port")" \
      -U "$owner" -D "$dir/data" -R --checkpoint=fast --no-sync >"$dir/basebackup.log" 2>&1
  fi
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir/socket' -p $port -c fsync=off" \
    start >/dev/null
  if [ -z "$primary" ] && [ -z "$existing" ]; then
    as_owner "$bindir/createdb" -h "$dir/socket" -p "$port" -U "$owner" nrw
  fi
  uri "$dir"
}

stop() {
  local dir=$1 mode=${2:-fast}
  [ -f "$dir/data/postmaster.pid" ] || return 0
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m "$mode" -w -t 60 stop >/dev/null
}

case "${1:-}" in
  start) shift; start "$@" ;;
  stop) shift; stop "$@" ;;
  uri) shift; uri "$@" ;;
  *) sed -n '2,12p' "$0" >&2; exit 2 ;;
esac
