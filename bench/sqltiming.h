#pragma once

// Timing of one SQL statement per benchmark iteration on a connection signed in as a user, with
// the p99 of the iterations as the counter "p99_ms".

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace Bench {

// A connection to `conninfo` acting as the signed-in user `userId` (row security applies); null
// when it could not connect.
inline PGconn *connectAs(const std::string &conninfo, const std::string &userId)
{
    PGconn *conn = PQconnectdb(conninfo.c_str());
    const std::string claims = R"({"sub": ")" + userId + R"(", "role": "authenticated"})";
    PGresult *r =
        PQexec(conn, ("SET ROLE authenticated; SELECT set_config('request.jwt.claims', '" + claims +
                      "', false)")
                         .c_str());
    PQclear(r);
    if (PQstatus(conn) != CONNECTION_OK) {
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

// Runs `sql` once per iteration; `accept` judges each answer (the iteration errs otherwise).
inline void timeStatement(benchmark::State &state, PGconn *conn, const std::string &sql,
                          const std::function<bool(PGresult *)> &accept = {})
{
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PGresult *r = PQexec(conn, sql.c_str());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (PQresultStatus(r) != PGRES_TUPLES_OK || (accept && !accept(r))) {
            state.SkipWithError(PQresultStatus(r) == PGRES_TUPLES_OK ? "unexpected answer"
                                                                     : PQresultErrorMessage(r));
            PQclear(r);
            return;
        }
        PQclear(r);
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty())
        state.counters["p99_ms"] =
            times[std::min(times.size() - 1, size_t(times.size() * 0.99))] * 1000;
}

} // namespace Bench
