#pragma once

// Timing of one SQL statement per benchmark iteration on a connection signed in as a user, with
// the p99 of the iterations as the counter "p99_ms".

#include "testdatabase.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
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

// A private database of its own, filled once by the benchmark's seed, with a connection acting as
// one user. The first benchmark that asks seeds it; without PostgreSQL it says so once and every
// benchmark that needs it is skipped.
class SeededDatabase
{
public:
    ~SeededDatabase() { close(); }

    // Ends the connection and drops the database; main calls it before the program's own objects
    // go.
    void close()
    {
        if (m_conn)
            PQfinish(m_conn);
        m_conn = nullptr;
        m_db.reset();
    }

    // The connection, or null when there is no PostgreSQL; `seed` gives the SQL that fills the
    // database, run the first time only.
    PGconn *connection(const char *program, const std::function<std::string()> &seed,
                       const std::string &userId)
    {
        if (m_tried)
            return m_conn;
        m_tried = true;
        if (!TestSupport::databaseAvailable()) {
            std::fprintf(stderr, "%s: no PostgreSQL (PGHOST unset); its SQL figures are skipped\n",
                         program);
            return nullptr;
        }
        m_db = std::make_unique<TestSupport::TestDatabase>();
        m_db->exec(seed());
        m_conn = connectAs(m_db->conninfo(), userId);
        return m_conn;
    }

private:
    bool m_tried = false;
    std::unique_ptr<TestSupport::TestDatabase> m_db;
    PGconn *m_conn = nullptr;
};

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
