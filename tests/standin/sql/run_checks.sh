#!/usr/bin/env bash
# Runs every SQL-level check of the stand-in schema against DBNAME, a database built from
# standin/sql/ (for example CREATE DATABASE x TEMPLATE standin_template). Loads fixture.sql first
# when the database does not have it yet. Connection settings come from the libpq environment
# (PGHOST, PGPORT, PGUSER: a superuser). Exits non-zero when any check fails.
set -uo pipefail

db="${1:?usage: run_checks.sh DBNAME}"
here="$(cd "$(dirname "$0")" && pwd)"
q() { psql -X -q -v ON_ERROR_STOP=1 -d "$db" "$@"; }

if [ "$(q -At -c "SELECT to_regnamespace('prueba') IS NOT NULL")" != t ]; then
    q -f "$here/fixture.sql" >/dev/null || { echo "FAIL fixture.sql"; exit 1; }
fi

status=0
for check in "$here"/check_*.sql; do
    if q -f "$check"; then
        echo "PASS $(basename "$check")"
    else
        echo "FAIL $(basename "$check")"
        status=1
    fi
done
# These two commit their work, so they run after the checks that expect the fixture as loaded.
for script in concurrent_sale.sh realtime_notify.sh; do
    if "$here/$script" "$db"; then
        echo "PASS $script"
    else
        echo "FAIL $script"
        status=1
    fi
done
exit "$status"
