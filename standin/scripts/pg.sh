# Private PostgreSQL for the project's scripts. Source it; it changes no shell options.
# The server runs as the `postgres` system user (it refuses root), listens on a socket in a private
# folder and has no TCP listener.

pg_bin() { PGBIN="$(pg_config --bindir)"; }

# pg_start_in DIR: starts (initialising when needed) a cluster whose data and socket live in DIR.
pg_start_in() {
  local dir="$1"
  pg_bin || return 1
  mkdir -p "$dir" || return 1
  chown postgres:postgres "$dir" || return 1
  chmod 0700 "$dir" || return 1
  export PGPORT="${PGPORT:-55432}"
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    runuser -u postgres -- "$PGBIN/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 \
        --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log"; return 1; }
  fi
  local extra="${PG_EXTRA_OPTS:-}"
  runuser -u postgres -- "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-k $dir -c listen_addresses='' -p $PGPORT -c max_connections=300 $extra" \
      start >/dev/null || { cat "$dir/server.log"; return 1; }
  export PGHOST="$dir" PGUSER=postgres PGDATABASE=postgres PGDIR="$dir"
  local db
  for db in template1 postgres; do
    psql -X -q -v ON_ERROR_STOP=1 -d "$db" -c 'CREATE EXTENSION IF NOT EXISTS btree_gist' \
      -c 'CREATE EXTENSION IF NOT EXISTS pgcrypto' >/dev/null || return 1
  done
}

# pg_start_temp: a throwaway cluster for the tests (no durability settings needed).
pg_start_temp() {
  local dir
  dir="$(mktemp -d -t vendalia-pg.XXXXXX)" || return 1
  PG_TEMP_DIR="$dir"
  PG_EXTRA_OPTS="-c fsync=off -c synchronous_commit=off -c full_page_writes=off" pg_start_in "$dir"
}

pg_stop() {
  [ -n "${PGDIR:-}" ] || return 0
  pg_bin
  runuser -u postgres -- "$PGBIN/pg_ctl" -D "$PGDIR/data" -m fast -w stop >/dev/null 2>&1
  if [ -n "${PG_TEMP_DIR:-}" ] && [ "$PG_TEMP_DIR" = "$PGDIR" ]; then rm -rf "$PG_TEMP_DIR"; PG_TEMP_DIR=; fi
  PGDIR=
}

# The demo account's password for `./dev run` and the tests: a setting, not part of the SQL.
standin_demo_email() { echo "${VENDALIA_DEMO_EMAIL:-demo@vendalia.local}"; }
standin_demo_password() { echo "${VENDALIA_DEMO_PASSWORD:-Demo12345678}"; }
# The demo business, as 95_demo.sql seeds it (its booking page is on).
standin_demo_tenant() { echo "d0000000-0000-4000-8000-0000000000a1"; }

# standin_apply_sql DB SQLDIR: applies the numbered SQL files in order. With
# STANDIN_DEMO_SECOND_BUSINESS set, the demo account gets its second business (./dev run).
standin_apply_sql() {
  local db="$1" sqldir="$2" f
  for f in "$sqldir"/[0-9]*.sql; do
    [ -e "$f" ] || continue
    psql -X -q -v ON_ERROR_STOP=1 -v demo_password="$(standin_demo_password)" \
        ${STANDIN_DEMO_SECOND_BUSINESS:+-v demo_second_business=1} -d "$db" -f "$f" >/dev/null \
      || { echo "error in $f" >&2; return 1; }
  done
}

# standin_build_template SQLDIR: (re)builds the template database `standin_template` the tests copy.
standin_build_template() {
  local sqldir="$1"
  if psql -X -q -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname='standin_template'" | grep -q 1; then
    psql -X -q -d postgres -c 'ALTER DATABASE standin_template WITH IS_TEMPLATE false' >/dev/null || return 1
    psql -X -q -d postgres -c 'DROP DATABASE standin_template WITH (FORCE)' >/dev/null || return 1
  fi
  psql -X -q -d postgres -c 'CREATE DATABASE standin_template' >/dev/null || return 1
  standin_apply_sql standin_template "$sqldir" || return 1
  psql -X -q -d postgres -c "ALTER DATABASE standin_template WITH IS_TEMPLATE true" >/dev/null
}
