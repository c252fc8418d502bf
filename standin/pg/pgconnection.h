#pragma once

#include <QString>

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace StandIn {

// A statement the server refused, with the fields the server sent.
struct PgError : std::runtime_error
{
    QString sqlstate;
    QString message;
    std::optional<QString> details;
    std::optional<QString> hint;
    bool connectionLost = false;
    PgError() : std::runtime_error("postgres error") {}
};

using PgParams = std::vector<std::optional<std::string>>;

class PgResult
{
public:
    explicit PgResult(PGresult *r = nullptr) : m_res(r, &PQclear) {}
    int rows() const { return m_res ? PQntuples(m_res.get()) : 0; }
    int columns() const { return m_res ? PQnfields(m_res.get()) : 0; }
    bool isNull(int row, int col) const { return PQgetisnull(m_res.get(), row, col); }
    std::string text(int row, int col) const { return PQgetvalue(m_res.get(), row, col); }
    QString qtext(int row, int col) const
    {
        return QString::fromUtf8(PQgetvalue(m_res.get(), row, col));
    }
    long long affected() const;
    PGresult *raw() const { return m_res.get(); }

private:
    std::shared_ptr<PGresult> m_res;
};

// One libpq connection, used by one thread at a time. Every value travels as a bound parameter.
class PgConnection
{
public:
    explicit PgConnection(std::string conninfo);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Runs one statement; throws PgError when the server refuses it or the connection is gone.
    PgResult exec(const std::string &sql, const PgParams &params = {});
    PGconn *raw();
    bool inFailedState() const;

private:
    void connect();
    std::string m_conninfo;
    PGconn *m_conn = nullptr;
};

// BEGIN on construction, ROLLBACK unless commit() ran.
class Transaction
{
public:
    explicit Transaction(PgConnection &c, bool readOnly = false);
    ~Transaction();
    void commit();
    void rollback();

private:
    PgConnection &m_c;
    bool m_open = true;
};

} // namespace StandIn
