/*
 * Wraps one libpq connection that opens on first use and is replaced by a new one after a loss.
 * Callers' statements go through exec, which returns a result that frees itself or throws a
 * PgError filled from the server's fields. Transaction sends BEGIN, COMMIT and ROLLBACK through
 * that same exec, so after a loss in mid-transaction the next statement runs on a new connection,
 * outside any transaction.
 */
#include "pg/pgconnection.h"

#include <cstdlib>

namespace StandIn {

long long PgResult::affected() const
{
    if (!m_res)
        return 0;
    // PQcmdTuples gives the count as text, "3" after an UPDATE of three rows, and an empty text
    // for commands without one, such as BEGIN.
    const char *n = PQcmdTuples(m_res.get());
    return n && *n ? std::atoll(n) : 0;
}

PgConnection::PgConnection(std::string conninfo) : m_conninfo(std::move(conninfo)) {}

PgConnection::~PgConnection()
{
    if (m_conn)
        PQfinish(m_conn);
}

void PgConnection::connect()
{
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK)
        return;
    if (m_conn)
        PQfinish(m_conn);
    m_conn = PQconnectdb(m_conninfo.c_str());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        PgError e;
        e.sqlstate = QStringLiteral("08006");
        e.message = QStringLiteral("could not connect to the database");
        e.connectionLost = true;
        PQfinish(m_conn);
        m_conn = nullptr;
        throw e;
    }
    // PQexec accepts two commands in one string, which PQexecParams refuses. Each new connection
    // needs this again, since settings end with the session.
    PGresult *r = PQexec(m_conn, "SET TimeZone = 'UTC'; SET application_name = 'standin'");
    PQclear(r);
}

PGconn *PgConnection::raw()
{
    connect();
    return m_conn;
}

bool PgConnection::inFailedState() const
{
    return m_conn && PQtransactionStatus(m_conn) == PQTRANS_INERROR;
}

static std::optional<QString> field(PGresult *r, int code)
{
    const char *v = PQresultErrorField(r, code);
    if (!v)
        return std::nullopt;
    return QString::fromUtf8(v);
}

PgResult PgConnection::exec(const std::string &sql, const PgParams &params)
{
    connect();
    // These pointers borrow from params, which outlives the call; a null pointer is sent as SQL
    // NULL.
    std::vector<const char *> values;
    values.reserve(params.size());
    for (const auto &p : params)
        values.push_back(p ? p->c_str() : nullptr);
    PGresult *r = PQexecParams(m_conn, sql.c_str(), int(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
        return PgResult(r);
    PgError e;
    if (r) {
        e.sqlstate = field(r, PG_DIAG_SQLSTATE).value_or(QString());
        e.message = field(r, PG_DIAG_MESSAGE_PRIMARY).value_or(QString());
        e.details = field(r, PG_DIAG_MESSAGE_DETAIL);
        e.hint = field(r, PG_DIAG_MESSAGE_HINT);
    }
    if (e.sqlstate.isEmpty() || PQstatus(m_conn) != CONNECTION_OK) {
        // No SQLSTATE means libpq itself failed: the connection is broken even when libpq has not
        // marked it so yet (the first statement after a database restart). It is dropped, so the
        // next statement gets a new one instead of failing on this one again.
        e.connectionLost = true;
        if (e.sqlstate.isEmpty())
            e.sqlstate = QStringLiteral("08006");
        if (e.message.isEmpty())
            e.message = QStringLiteral("the database connection was lost");
        PQclear(r);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw e;
    }
    PQclear(r);
    throw e;
}

Transaction::Transaction(PgConnection &c, bool readOnly) : m_c(c)
{
    m_c.exec(readOnly ? "BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY" : "BEGIN");
}

Transaction::~Transaction()
{
    if (m_open) {
        // A destructor that lets an exception out ends the program, so a failed ROLLBACK is
        // swallowed.
        try {
            m_c.exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    // Cleared first, so that a COMMIT that throws isn't followed by a ROLLBACK from the
    // destructor.
    m_open = false;
    m_c.exec("COMMIT");
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    m_c.exec("ROLLBACK");
}

} // namespace StandIn
