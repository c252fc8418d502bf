// Speed figures of the businesses screen's money panels: `balance_negocios` and `neto_mensual`
// (all businesses, and one) for an owner of 10 businesses with 100,000 stored sales over the last
// 400 days and each business's expenses, each call's time and the p99 as a counter. Needs the
// private PostgreSQL of `./dev test` (PG* variables and the template database); skipped without it.
#include "sqltiming.h"
#include "testdatabase.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

const char *kOwner = "c0000000-0000-4000-8000-00000000000a";
const char *kFirstTenant = "c0000000-0000-4000-8000-000000000a00";

Bench::SeededDatabase g_database;

PGconn *database()
{
    return g_database.connection(
        "moneypanels_bench",
        [] {
            const std::string o = kOwner;
            return std::string(
                "INSERT INTO auth.users (id, email, encrypted_password) VALUES ('" + o +
                "', 'dueno@prueba.test', 'x');"
                "CREATE TEMP TABLE n AS SELECT ('c0000000-0000-4000-8000-000000000a' || "
                "lpad(k::text, 2, "
                "'0'))::uuid AS tenant, ('c0000000-0000-4000-8000-000000000b' || lpad(k::text, 2, "
                "'0'))::uuid AS branch, k FROM generate_series(0, 9) k;"
                "INSERT INTO tenants (id, nombre, giro_negocio, titular_id) SELECT tenant, "
                "'Negocio ' || "
                "k, "
                "'abarrotes', '" +
                o +
                "' FROM n;"
                "INSERT INTO tenant_usuarios (tenant_id, usuario_id, rol, titular) SELECT tenant, "
                "'" +
                o +
                "', 'admin', true FROM n;"
                "INSERT INTO sucursales (id, tenant_id, nombre) SELECT branch, tenant, 'Centro' "
                "FROM n;"
                // 100,000 sales over the last 400 days, spread over the ten businesses
                "INSERT INTO ventas (id, tenant_id, sucursal_id, usuario_id, origen, creado_en, "
                "subtotal, "
                "descuento, total, pagado) SELECT gen_random_uuid(), n.tenant, n.branch, '" +
                o +
                "', 'online', now() - (i * interval '345 seconds'), 10 + i % 90, 0, 10 + i % 90, "
                "10 + i % 90 FROM generate_series(1, 100000) i JOIN n ON n.k = i % 10;"
                // a day expense and a supply purchase every other day, a stock purchase a week, two
                // monthly expenses, in each business
                "INSERT INTO gastos_dia (tenant_id, nombre, monto, creado_en) SELECT n.tenant, "
                "'Gasto', "
                "50 + d % 30, now() - d * interval '2 days' FROM n, generate_series(0, 199) d;"
                "INSERT INTO compras_insumos (tenant_id, concepto, monto, creado_en) SELECT "
                "n.tenant, "
                "'Insumo', 120 + d % 40, now() - d * interval '2 days' - interval '3 hours' "
                "FROM n, generate_series(0, 199) d;"
                "INSERT INTO gastos_mensuales (tenant_id, concepto, monto, desde) SELECT n.tenant, "
                "c, 900, "
                "(now() - interval '400 days')::date FROM n, unnest(ARRAY['Renta', 'Luz']) c;"
                "ANALYZE;");
        },
        kOwner);
}

void panelFunction(benchmark::State &state, const std::string &sql, size_t rows)
{
    PGconn *conn = database();
    if (!conn) {
        state.SkipWithError("no PostgreSQL");
        return;
    }
    Bench::timeStatement(state, conn, sql,
                         [rows](PGresult *r) { return size_t(PQntuples(r)) == rows; });
}

const std::string kYear = "extract(year FROM now() AT TIME ZONE 'America/Mexico_City')::integer";

BENCHMARK_CAPTURE(panelFunction, balance_negocios, std::string("SELECT * FROM balance_negocios()"),
                  10)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(panelFunction, neto_mensual_all,
                  "SELECT * FROM neto_mensual(" + kYear + ", NULL)", 12)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);
// A past year: every month's expenses are added up, none is still to come.
BENCHMARK_CAPTURE(panelFunction, neto_mensual_all_last_year,
                  "SELECT * FROM neto_mensual(" + kYear + " - 1, NULL)", 12)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(panelFunction, neto_mensual_one,
                  "SELECT * FROM neto_mensual(" + kYear + ", '" + std::string(kFirstTenant) + "')",
                  12)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_database.close();
    return 0;
}
