#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace TestSupport {

// Whether the private PostgreSQL of `./dev test` is up (PGHOST set).
bool databaseAvailable();

// Database tests fail when CI is set and no server is up, and are skipped otherwise.
#define REQUIRE_DATABASE()                                                                         \
    do {                                                                                           \
        if (!::TestSupport::databaseAvailable()) {                                                 \
            if (qEnvironmentVariableIsSet("CI"))                                                   \
                FAIL() << "CI is set but no PostgreSQL is up (PGHOST is empty)";                   \
            GTEST_SKIP() << "no PostgreSQL (run through ./dev test)";                              \
        }                                                                                          \
    } while (false)

// A fresh database made from the template built out of standin/sql (`standin_template`), dropped
// when the object goes. Each test file (or test) that changes data gets its own.
class TestDatabase
{
public:
    explicit TestDatabase(const QString &templateName = QStringLiteral("standin_template"));
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const QString &name() const { return m_name; }
    // libpq connection string for this database (host, port and user come from the environment).
    std::string conninfo() const;
    // Runs SQL as the superuser; throws std::runtime_error with the server's message on failure.
    void exec(const std::string &sql) const;
    // Runs SQL and yields the first column of the first row as text ("" when there is no row).
    std::string scalar(const std::string &sql) const;

private:
    QString m_name;
};

} // namespace TestSupport
