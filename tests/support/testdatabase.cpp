/*
 * Gives a test a PostgreSQL database of its own, cloned from a template and dropped by the
 * destructor. Each statement goes through run(), which connects, executes and disconnects, so
 * session state such as temporary tables or SET values doesn't carry over between calls. Creating
 * and dropping connect to the postgres database, because the server refuses to drop the database a
 * session is using.
 */
#include "testdatabase.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <libpq-fe.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace TestSupport {

bool databaseAvailable()
{
    return !qEnvironmentVariable("PGHOST").isEmpty();
}

static void run(const std::string &conninfo, const std::string &sql,
                std::string *firstValue = nullptr)
{
    PGconn *conn = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        // Copied first, because PQfinish frees the buffer that PQerrorMessage points into.
        const std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot connect: " + message);
    }
    PGresult *res = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const std::string message = PQresultErrorMessage(res);
        PQclear(res);
        PQfinish(conn);
        throw std::runtime_error(message);
    }
    // No row and a NULL both end up as "", since PQgetvalue returns an empty string for NULL.
    if (firstValue)
        *firstValue =
            (status == PGRES_TUPLES_OK && PQntuples(res) > 0) ? PQgetvalue(res, 0, 0) : "";
    PQclear(res);
    PQfinish(conn);
}

TestDatabase::TestDatabase(const QString &templateName)
{
    // Process 4711 drawing 0xab gets "t_4711_ab", which keeps parallel test processes apart.
    m_name = u"t_%1_%2"_s.arg(QCoreApplication::applicationPid())
                 .arg(QRandomGenerator::global()->generate64(), 0, 16);
    run("dbname=postgres", "CREATE DATABASE \"" + m_name.toStdString() + "\" TEMPLATE \"" +
                               templateName.toStdString() + "\"");
}

TestDatabase::~TestDatabase()
{
    // An exception leaving a destructor would end the whole test process.
    try {
        run("dbname=postgres",
            "DROP DATABASE IF EXISTS \"" + m_name.toStdString() + "\" WITH (FORCE)");
    } catch (const std::exception &) {
        // a database left behind lives in the throwaway cluster only
    }
}

std::string TestDatabase::conninfo() const
{
    return "dbname=" + m_name.toStdString();
}

void TestDatabase::exec(const std::string &sql) const
{
    run(conninfo(), sql);
}

std::string TestDatabase::scalar(const std::string &sql) const
{
    std::string value;
    run(conninfo(), sql, &value);
    return value;
}

} // namespace TestSupport
