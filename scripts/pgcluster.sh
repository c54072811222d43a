#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests and benchmarks.
#   scripts/pgcluster.sh start DIR   makes a cluster in DIR (which must not exist), starts it on a free
#                                    port with its socket in DIR, and prints the libpq connection string
#                                    of the program's login
#   scripts/pgcluster.sh stop DIR    stops it and removes DIR
#   scripts/pgcluster.sh pause DIR   stops it, keeping DIR;  resume DIR starts it again on its port
# The server runs as the invoking user, or as "postgres" when run as root (the server refuses root).
# It is set up as an office's administrator would: the superuser "postgres" is reached only through
# the socket in DIR; the program's login "korvan" owns its databases and may create them, nothing
# more, and signs in over TCP (127.0.0.1) with a password, which it finds in DIR/pgpass (the same
# file format as ~/.pgpass, named by the connection string's passfile, so the user's own file is
# never touched). citext is made once by the administrator, in template1. fsync is off: nothing
# here is kept.
set -euo pipefail

pgbin() {
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
  if [ -n "$d" ] && [ -x "$d/initdb" ]; then echo "$d"; return; fi
  dirname "$(command -v initdb)"
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
  local p
  for p in $(seq 54320 54400); do
    if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null && [ ! -e "/tmp/.s.PGSQL.$p" ]; then echo "$p"; return; fi
  done
  echo "pgcluster: no free port" >&2
  exit 1
}

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop|pause|resume DIR" >&2; exit 2; }
bin=$(pgbin)

case "$cmd" in
start)
  mkdir "$dir"
  dir=$(cd "$dir" && pwd)
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 --locale=C --encoding=UTF8 >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  port=$(free_port)
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
    -o "-F -p $port -k $dir -c listen_addresses=127.0.0.1 -c max_connections=100 -c shared_buffers=128MB" start >/dev/null \
    || { cat "$dir/server.log" >&2; exit 1; }
  echo "$port" >"$dir/port"
  password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  admin() { as_owner "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U postgres "$@" >>"$dir/setup.log" 2>&1; }
  admin -d postgres -c "CREATE ROLE korvan LOGIN CREATEDB NOSUPERUSER NOCREATEROLE PASSWORD '$password'" \
    || { cat "$dir/setup.log" >&2; exit 1; }
  admin -d template1 -c "CREATE EXTENSION citext" || { cat "$dir/setup.log" >&2; exit 1; }
  (umask 077 && echo "127.0.0.1:*:*:korvan:$password" >"$dir/pgpass")
  echo "host=127.0.0.1 port=$port user=korvan passfile=$dir/pgpass"
  ;;
pause)
  as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 30 stop >/dev/null
  ;;
resume)
  port=$(cat "$dir/port")
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
    -o "-F -p $port -k $dir -c listen_addresses=127.0.0.1 -c max_connections=100 -c shared_buffers=128MB" start >/dev/null
  ;;
stop)
  if [ -d "$dir/data" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop|pause|resume DIR" >&2
  exit 2
  ;;
esac
