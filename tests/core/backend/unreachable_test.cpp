#include "core/backend/backend.h"
#include "core/backend/settings.h"
#include "core/errors/failures.h"
#include "core/errors/translate.h"

#include "clientfixture.h"
#include "support.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace BackendTests;
using TestSupport::runTask;

namespace {

const QString kNoConnection = u"Sin conexión con el servidor. Revisa tu internet."_s;

QString signInFailureText(const QUrl &endpoint, const QString &key = u"anon-key"_s)
{
    TestSupport::FakeClock clock;
    QTemporaryDir dir;
    Core::LocalStore store(dir.filePath(u"s.json"_s));
    runTask(store.load());
    Backend::BackendClient backend({endpoint, key}, store, clock, nullptr,
                                   ClientFixture::quietOptions());
    try {
        runTask(backend.auth().signInWithPassword(u"a@b.mx"_s, u"secreto12345"_s),
                std::chrono::seconds(20));
    } catch (const std::exception &e) {
        return Core::translateBackendError(e);
    }
    return u"(no failure)"_s;
}

// Whatever way the connection fails, the cashier reads the one no-connection sentence, never the
// HTTP client's own words ("Conexión rechazada", "Host ... not found").
TEST(UnreachableBackend, EveryWayOfNotGettingAnAnswerReadsAsNoConnection)
{
    SCOPED_TRACE("refused");
    EXPECT_EQ(signInFailureText(closedPortUrl()), kNoConnection);
    {
        SCOPED_TRACE("unknown host");
        EXPECT_EQ(signInFailureText(QUrl(u"http://sin-servidor.invalid:54321"_s)), kNoConnection);
    }
    {
        SCOPED_TRACE("closed without a reply");
        ClientFixture f;
        f.server.enqueue({200, {}, {}, {}, true});
        EXPECT_EQ(signInFailureText(f.server.url()), kNoConnection);
    }
}

// A build without its public key says so in Spanish and sends nothing, instead of showing the
// backend's English refusal on every sign-in.
TEST(UnreachableBackend, AMissingKeyIsSaidInWordsAndNothingIsSent)
{
    ClientFixture f;
    EXPECT_EQ(
        signInFailureText(f.server.url(), QString()),
        u"El programa no está configurado para conectarse al servidor: falta su clave de acceso."_s);
    EXPECT_EQ(f.server.answered(), 0);
}

// The program started by hand from the build folder finds the key the local stand-in wrote, but
// only for the stand-in's own address and only when no key was given.
TEST(BackendSettingsFromEnvironment, ReadsTheStandInKeyOnlyWhenNothingElseGivesOne)
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath(u"anon_key"_s);
    QFile file(keyFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("clave-del-standin\n");
    file.close();

    struct Case
    {
        const char *name;
        QByteArray envUrl;
        QByteArray envKey;
        QString keyFile;
        QString expectedKey;
    };
    const Case cases[] = {
        {"nothing set: the stand-in's key", {}, {}, keyFile, u"clave-del-standin"_s},
        {"a key given wins", {}, "otra", keyFile, u"otra"_s},
        {"another backend: no stand-in key", "https://prod.example.net", {}, keyFile, QString()},
        {"no key file", {}, {}, dir.filePath(u"missing"_s), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("VENDALIA_BACKEND_URL", c.envUrl);
        qputenv("VENDALIA_BACKEND_KEY", c.envKey);
        EXPECT_EQ(Backend::BackendSettings::fromBuildAndEnvironment(c.keyFile).apiKey,
                  c.expectedKey);
    }
    qunsetenv("VENDALIA_BACKEND_URL");
    qunsetenv("VENDALIA_BACKEND_KEY");
}

} // namespace
