#pragma once

#include "testdatabase.h"

#include <libpq-fe.h>

#include <memory>
#include <string>

namespace TestSupport {

// A lock on one table, held by a connection of its own until release() or the end of the object:
// a request that needs the table waits for the test to let it go, so the test can act while the
// request is under way.
class TableLock
{
public:
    // `mode` as LOCK TABLE takes it: SHARE lets reads through and holds writes, ACCESS EXCLUSIVE
    // holds reads as well.
    TableLock(const TestDatabase &db, const std::string &table, const std::string &mode)
        : m_db(db), m_table(table), m_connection(PQconnectdb(db.conninfo().c_str()), &PQfinish)
    {
        EXPECT_EQ(PQstatus(m_connection.get()), CONNECTION_OK)
            << PQerrorMessage(m_connection.get());
        EXPECT_TRUE(run("BEGIN"));
        EXPECT_TRUE(run("LOCK TABLE " + table + " IN " + mode + " MODE"));
    }

    // Whether a statement of the stand-in waits for the lock now.
    bool holdsARequest() const
    {
        return m_db.scalar("SELECT count(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation "
                           "WHERE NOT l.granted AND c.oid = '" +
                           m_table + "'::regclass") != "0";
    }

    void release() { EXPECT_TRUE(run("COMMIT")); }

private:
    bool run(const std::string &sql)
    {
        PGresult *result = PQexec(m_connection.get(), sql.c_str());
        const bool ran = PQresultStatus(result) == PGRES_COMMAND_OK;
        if (!ran) {
            ADD_FAILURE() << sql << ": " << PQerrorMessage(m_connection.get());
        }
        PQclear(result);
        return ran;
    }

    const TestDatabase &m_db;
    std::string m_table;
    std::unique_ptr<PGconn, decltype(&PQfinish)> m_connection;
};

} // namespace TestSupport
