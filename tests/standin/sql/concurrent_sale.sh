#!/usr/bin/env bash
# Two deliveries of one sale at the same time (the online attempt that timed out on the device and
# the queue's resend): the second waits for the first. When the first commits, the second answers
# "duplicada" and nothing is recorded twice; when the first rolls back, the second records the sale.
# Usage: concurrent_sale.sh DBNAME   (the database must hold the schema and fixture.sql)
set -euo pipefail

db="${1:?usage: concurrent_sale.sh DBNAME}"
q() { psql -X -q -v ON_ERROR_STOP=1 -At -d "$db" "$@"; }

tmp="$(mktemp -d)"
pid1='' pid2=''
cleanup() {
    exec 3>&- 2>/dev/null || true
    [ -n "$pid1" ] && kill "$pid1" 2>/dev/null || true
    [ -n "$pid2" ] && kill "$pid2" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

# Waits (at most ~30 s) until the query prints t.
wait_for() {
    local i
    for i in $(seq 1 300); do
        [ "$(q -c "$1")" = t ] && return 0
        sleep 0.1
    done
    echo "concurrent_sale: gave up waiting for: $1" >&2
    return 1
}

cashier="$(q -c "SELECT prueba.u('cajero_a')")"
manager="$(q -c "SELECT prueba.u('gerente_a')")"
fail=0

for ending in COMMIT ROLLBACK; do
    sale="$(q -c 'SELECT gen_random_uuid()')"
    doc="$(q -c "SELECT prueba.venta('a', '$sale',
                    jsonb_build_array(jsonb_build_object('producto_id', prueba.id('a', 31), 'cantidad', 2)),
                    '[{\"metodo\": \"efectivo\", \"monto\": 100}]',
                    jsonb_build_object('cliente_id', prueba.id('a', 82)))")"
    resend="$(q -c "SELECT '$doc'::jsonb || '{\"origen\": \"offline\", \"desde_cola\": true}'")"
    stock="$(q -c "SELECT prueba.existencia(prueba.id('a', 31))")"
    visits="$(q -c "SELECT puntos FROM clientes WHERE id = prueba.id('a', 82)")"

    # First delivery: registers the sale and keeps its transaction open.
    rm -f "$tmp/in1"
    mkfifo "$tmp/in1"
    PGAPPNAME=venta_primera psql -X -q -v ON_ERROR_STOP=1 -At -d "$db" <"$tmp/in1" >"$tmp/out1" 2>&1 &
    pid1=$!
    exec 3>"$tmp/in1"
    cat >&3 <<SQL
BEGIN;
SET LOCAL ROLE authenticated;
SELECT set_config('request.jwt.claims', '{"sub": "$cashier", "role": "authenticated"}', true) \g /dev/null
SELECT registrar_venta('$doc');
SQL
    wait_for "SELECT EXISTS (SELECT 1 FROM pg_stat_activity WHERE datname = current_database() AND application_name = 'venta_primera' AND state = 'idle in transaction')"

    # Second delivery, by another account of the business: must wait for the first.
    PGAPPNAME=venta_segunda psql -X -q -v ON_ERROR_STOP=1 -At -d "$db" >"$tmp/out2" 2>&1 <<SQL &
BEGIN;
SET LOCAL ROLE authenticated;
SELECT set_config('request.jwt.claims', '{"sub": "$manager", "role": "authenticated"}', true) \g /dev/null
SELECT registrar_venta('$resend');
COMMIT;
SQL
    pid2=$!
    wait_for "SELECT EXISTS (SELECT 1 FROM pg_stat_activity WHERE datname = current_database() AND application_name = 'venta_segunda' AND wait_event_type = 'Lock')"

    echo "$ending;" >&3
    exec 3>&-
    wait "$pid1" || { echo "concurrent_sale: first delivery failed: $(cat "$tmp/out1")" >&2; fail=1; }
    wait "$pid2" || { echo "concurrent_sale: second delivery failed: $(cat "$tmp/out2")" >&2; fail=1; }
    pid1='' pid2=''

    if [ "$ending" = COMMIT ]; then expect_second=true; else expect_second=false; fi
    grep -q '"duplicada": false' "$tmp/out1" || { echo "concurrent_sale ($ending): first answered $(cat "$tmp/out1")" >&2; fail=1; }
    grep -q "\"duplicada\": $expect_second" "$tmp/out2" || { echo "concurrent_sale ($ending): second answered $(cat "$tmp/out2")" >&2; fail=1; }

    # Recorded exactly once: one sale, one line, one payment, stock and visits changed once.
    got="$(q -c "SELECT row((SELECT count(*) FROM ventas WHERE id = '$sale'),
                            (SELECT count(*) FROM venta_detalle WHERE venta_id = '$sale'),
                            (SELECT count(*) FROM venta_pagos WHERE venta_id = '$sale'),
                            prueba.existencia(prueba.id('a', 31)), puntos)
                 FROM clientes WHERE id = prueba.id('a', 82)")"
    want="$(q -c "SELECT row(1, 1, 1, $stock - 2, $visits + 1)")"
    [ "$got" = "$want" ] || { echo "concurrent_sale ($ending): expected $want, got $got" >&2; fail=1; }
    if [ "$ending" = ROLLBACK ]; then
        origin="$(q -c "SELECT origen FROM ventas WHERE id = '$sale'")"
        [ "$origin" = offline ] || { echo "concurrent_sale (ROLLBACK): the resend should be stored, got origen $origin" >&2; fail=1; }
    fi
done

exit "$fail"
