#pragma once

#include "standinworld.h"
#include "support.h"
#include "testdatabase.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace StandInTests {

using Json = nlohmann::ordered_json;

struct Reply
{
    int status = 0;
    QByteArray body;
    std::map<QByteArray, QByteArray> headers; // lower-case names
    Json json() const;
    QByteArray header(const QByteArray &name) const;
};

using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

// A synchronous HTTP client for the tests (a local event loop per request).
class Http
{
public:
    Http(QString baseUrl, QString apikey) : m_base(std::move(baseUrl)), m_key(std::move(apikey)) {}
    // `target` is path plus query, already percent-encoded; `token` empty = the public key.
    Reply send(const QByteArray &method, const QString &target, const QByteArray &body = {},
               const QString &token = {}, const Headers &headers = {}) const;
    Reply get(const QString &target, const QString &token = {}, const Headers &headers = {}) const
    {
        return send("GET", target, {}, token, headers);
    }
    Reply post(const QString &target, const Json &body, const QString &token = {},
               const Headers &headers = {}) const
    {
        return send("POST", target, QByteArray::fromStdString(body.dump()), token, headers);
    }
    QString key() const { return m_key; }

private:
    QString m_base;
    QString m_key;
};

QString
enc(const QString &value); // percent-encodes a query value (also ',' '(' ')' stay data-safe)

// Two businesses A and B with a branch each, users of several roles, a few products with stock.
namespace Ids {
inline const char *tenantA = "a0000000-0000-4000-8000-0000000000a1";
inline const char *tenantB = "b0000000-0000-4000-8000-0000000000a1";
inline const char *branchA = "a0000000-0000-4000-8000-0000000000b1";
inline const char *branchB = "b0000000-0000-4000-8000-0000000000b1";
inline const char *registerA = "a0000000-0000-4000-8000-0000000000c1";
inline const char *coffeeA = "a0000000-0000-4000-8000-000000000101";
inline const char *breadA = "a0000000-0000-4000-8000-000000000102";
inline const char *milkA = "a0000000-0000-4000-8000-000000000103";
inline const char *secretB = "b0000000-0000-4000-8000-000000000101";
inline const char *adminA = "a0000000-0000-4000-8000-00000000000a";
inline const char *cashierA = "a0000000-0000-4000-8000-00000000000c";
inline const char *adminB = "b0000000-0000-4000-8000-00000000000a";
} // namespace Ids
inline const char *kPassword = "Clave12345";

// One stand-in (database and in-process gateway) per test suite.
class StandInTest : public ::testing::Test
{
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    static TestSupport::TestDatabase &db() { return s_server->db(); }
    static StandIn::Gateway &gateway() { return s_server->gateway(); }
    static const Http &http() { return *s_http; }
    // Access token of a fixture user (signs in once per suite).
    static QString tokenFor(const char *email);
    static QString signedToken(const Json &claims, const QByteArray &secret = {});

    static std::unique_ptr<TestSupport::StandInServer> s_server;
    static std::unique_ptr<Http> s_http;
    static std::map<std::string, QString> s_tokens;
};

} // namespace StandInTests
