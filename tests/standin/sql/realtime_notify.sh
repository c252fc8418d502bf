#!/usr/bin/env bash
# Change capture for realtime: committed changes of the bound tables reach a listener of
# "realtime_changes" as the JSON payload the gateway relays (rows in UTC whatever the writer's
# time zone); rolled-back work sends nothing; unbound tables send nothing.
# Usage: realtime_notify.sh DBNAME   (the database must hold the schema and fixture.sql)
set -euo pipefail

db="${1:?usage: realtime_notify.sh DBNAME}"
q() { psql -X -q -v ON_ERROR_STOP=1 -At -d "$db" "$@"; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

tag="rt$(q -c "SELECT substr(md5(random()::text), 1, 8)")"
writer="PGTZ=America/Mexico_City psql -X -q -v ON_ERROR_STOP=1 -d $db"

# psql reports notifications after the next command it runs; each writer has committed (or rolled
# back) before that command starts.
psql -X -q -v ON_ERROR_STOP=1 -d "$db" >"$tmp/out" 2>&1 <<SQL
LISTEN realtime_changes;
\! $writer -c "INSERT INTO gastos_dia (tenant_id, nombre, monto) VALUES (prueba.id('a', 1), '$tag-alta', 30)"
\! $writer -c "BEGIN; INSERT INTO gastos_dia (tenant_id, nombre, monto) VALUES (prueba.id('a', 1), '$tag-nunca', 1); ROLLBACK;"
\! $writer -c "UPDATE categorias SET nombre = nombre WHERE tenant_id = prueba.id('a', 1)"
\! $writer -c "DELETE FROM gastos_dia WHERE nombre = '$tag-alta'"
SELECT 1;
SQL

# One payload per line, as JSON text.
sed -n 's/^Asynchronous notification "realtime_changes" with payload "\(.*\)" received from server process with PID [0-9]*\.$/\1/p' \
    "$tmp/out" >"$tmp/payloads"

fail=0
count="$(wc -l <"$tmp/payloads")"
[ "$count" -eq 2 ] || { echo "realtime_notify: expected 2 notifications, got $count:"; cat "$tmp/out"; fail=1; } >&2

# Checks one payload ($1) of the expected kind ($2) in SQL; prints t when it is right.
check_payload() {
    q -v p="$1" -v tipo="$2" -v tag="$tag" <<'SQL'
SELECT (p ->> 'type') = :'tipo'
   AND (SELECT array_agg(k) FROM json_object_keys(p) AS k)
       = ARRAY['schema', 'table', 'type', 'commit_timestamp', 'tenant_id', 'record', 'old_record']
   AND p ->> 'schema' = 'public' AND p ->> 'table' = 'gastos_dia'
   AND p ->> 'tenant_id' = prueba.id('a', 1)::text
   AND p ->> 'commit_timestamp' ~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z$'
   AND CASE :'tipo'
           WHEN 'INSERT' THEN json_typeof(p -> 'old_record') = 'null' AND p #>> '{record,nombre}' = :'tag' || '-alta'
           ELSE json_typeof(p -> 'record') = 'null' AND p #>> '{old_record,nombre}' = :'tag' || '-alta'
       END
   -- rows rendered in UTC although the writer's session ran in Mexico City time
   AND coalesce(p #>> '{record,creado_en}', p #>> '{old_record,creado_en}') LIKE '%+00:00'
  FROM (SELECT :'p'::json AS p) AS x;
SQL
}

kinds=(INSERT DELETE)
i=0
while IFS= read -r payload; do
    [ "$i" -lt 2 ] || break
    [ "$(check_payload "$payload" "${kinds[$i]}")" = t ] \
        || { echo "realtime_notify: unexpected ${kinds[$i]} payload: $payload" >&2; fail=1; }
    i=$((i + 1))
done <"$tmp/payloads"

exit "$fail"
