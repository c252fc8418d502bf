#!/usr/bin/env bash
# ctest entry of the schema checks: a fresh database copied from the template, the checks, then the drop.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ -z "${PGHOST:-}" ]; then
  if [ -n "${CI:-}" ]; then echo "CI is set but no PostgreSQL is up (PGHOST is empty)"; exit 1; fi
  echo "no PostgreSQL (run through ./dev test)"; exit 0
fi
db="sqlchecks_$$_$RANDOM"
psql -X -q -d postgres -c "CREATE DATABASE $db TEMPLATE standin_template" || exit 1
bash "$here/run_checks.sh" "$db"; rc=$?
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null
exit "$rc"
