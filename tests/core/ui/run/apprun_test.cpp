#include "core/backend/backend.h"
#include "core/store/localstore.h"
#include "core/store/localstorefile.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/app/rootview.h"
#include "core/ui/run/apprun.h"
#include "fakeclock.h"
#include "scriptedserver.h"
#include "support.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace TestSupport;
using Core::detail::StoreValue;
using Core::Ui::AppRun;

namespace {

// Whole starts of the program (AppRun in a host window) on one device's store, with a backend that
// is never reached (no one is signed in) and the program's end recorded instead of done.
class ProgramStarts : public ::testing::Test
{
protected:
    struct Start
    {
        std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
        std::unique_ptr<AppRun> run;
        std::optional<int> ended;
    };

    std::unique_ptr<Start>
    start(QStringList forwarded = {}, Core::Ui::LaunchOptions launch = {},
          Core::Ui::PlatformServices::Entries platform = Core::Ui::PlatformServices::desktop(),
          Core::Clock *clock = nullptr)
    {
        auto s = std::make_unique<Start>();
        AppRun::Options options;
        options.platform = std::move(platform);
        options.launch = std::move(launch);
        options.storePath = storePath();
        options.settings = Backend::BackendSettings{endpoint, u"clave"_s};
        options.forwardArguments = std::move(forwarded);
        options.clock = clock;
        Start *raw = s.get();
        options.end = [raw](int code) { raw->ended = code; };
        s->host->resize(900, 600);
        s->host->show();
        s->run = std::make_unique<AppRun>(options);
        s->run->start(s->host.get());
        return s;
    }

    QString storePath() const { return m_dir.filePath(u"datos/almacen.json"_s); }

    // The backend of the following starts: every call brings Ana's session.
    void answerEverySignIn(TestSupport::ScriptedServer &backend)
    {
        backend.setHandler([](const TestSupport::RecordedRequest &) {
            return TestSupport::ScriptedReply::json(
                200, R"({"access_token":"a","token_type":"bearer","expires_in":3600,)"
                     R"("refresh_token":"r","user":{"id":"u-1","email":"ana@vendalia.local"}})");
        });
        endpoint = backend.url();
    }

    // The texts of the message dialog shown in `host`, empty when none is shown.
    static QStringList messageShown(QWidget *host)
    {
        QStringList texts;
        if (QWidget *content = host->findChild<QWidget *>(u"messageContent"_s))
            for (QLabel *label : content->findChildren<QLabel *>())
                texts << label->text();
        return texts;
    }

    static QByteArray bytesOf(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QUrl endpoint = QUrl(u"http://127.0.0.1:9"_s);
};

// The native services are registered once each, in their fixed order, while the host is still
// empty and before the event loop has run (so before its first frame); the screens find them in
// the run's context.
TEST_F(ProgramStarts, RegistersTheNativeServicesOnceEachInOrderBeforeTheFirstView)
{
    using Core::Ui::PlatformServices;
    struct Registration
    {
        std::string name;
        bool hostHadContent;
    };
    std::vector<Registration> registrations;
    QWidget *host = nullptr;
    const PlatformServices::Entries desktop = PlatformServices::desktop();
    const auto recording = [&](std::string name, PlatformServices::Entry entry) {
        return [&registrations, &host, name, entry](PlatformServices &services) {
            registrations.push_back({name, host && !host->findChildren<QWidget *>().isEmpty()});
            entry(services);
        };
    };
    PlatformServices::Entries entries;
    entries.urlOpening = recording("UrlOpenPlugin", desktop.urlOpening);
    entries.printing = recording("PrintPlugin", desktop.printing);
    entries.deepLinks = recording("DeepLinkPlugin", desktop.deepLinks);
    entries.sharing = recording("SharePlugin", desktop.sharing);
    entries.fileDialogs = recording("FileDialogPlugin", desktop.fileDialogs);

    auto s = std::make_unique<Start>();
    host = s->host.get();
    AppRun::Options options;
    options.storePath = storePath();
    options.settings = Backend::BackendSettings{endpoint, u"clave"_s};
    options.platform = entries;
    s->run = std::make_unique<AppRun>(options);
    s->run->start(host);
    ASSERT_EQ(registrations.size(), 5u) << "registered after start() returned";
    for (std::size_t i = 0; i < registrations.size(); ++i) {
        EXPECT_EQ(registrations[i].name, PlatformServices::names[i]);
        EXPECT_FALSE(registrations[i].hostHadContent) << registrations[i].name;
    }

    ASSERT_TRUE(waitUntil([&] { return s->run->rootView() != nullptr; }));
    EXPECT_EQ(registrations.size(), 5u);
    s->run->platform().registerAll(entries);
    EXPECT_EQ(registrations.size(), 5u);
    EXPECT_EQ(s->run->context().platform, &s->run->platform());
}

// Two copies on one store would each rewrite the whole file and drop the other's queued sales.
// A second start hands its link to the running program and ends with 0 without opening the store;
// with nothing to hand over it says that the program is already open and ends once that was read.
TEST_F(ProgramStarts, ASecondStartOnTheSameStoreHandsOverItsLinkAndEnds)
{
    auto first = start();
    ASSERT_TRUE(waitUntil([&] { return first->run->rootView() != nullptr; }));
    QSignalSpy received(first->run.get(), &AppRun::launchReceived);
    runTask(first->run->store().setText(u"outbox:pendientes"_s, u"venta de la primera"_s));
    const QByteArray before = bytesOf(storePath());

    const QStringList link{u"--url=vendalia://abrir?admin=1"_s};
    auto second = start(link);
    ASSERT_TRUE(waitUntil([&] { return second->ended.has_value(); }));
    EXPECT_EQ(second->ended, 0);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(), link);
    EXPECT_TRUE(first->run->context().operatorConsoleRequested);
    EXPECT_EQ(second->run->rootView(), nullptr);
    EXPECT_TRUE(messageShown(second->host.get()).isEmpty());
    second.reset();
    EXPECT_EQ(bytesOf(storePath()), before);

    auto third = start();
    ASSERT_TRUE(waitUntil([&] { return !messageShown(third->host.get()).isEmpty(); }));
    EXPECT_TRUE(
        messageShown(third->host.get()).contains(u"El programa ya está abierto en este equipo."_s));
    EXPECT_FALSE(third->ended.has_value()); // not before it was read
    auto *close = third->host->findChild<QPushButton *>(u"messageOk"_s);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), u"Cerrar"_s);
    close->click();
    ASSERT_TRUE(waitUntil([&] { return third->ended.has_value(); }));
    EXPECT_EQ(third->ended, 0);
    EXPECT_EQ(received.size(), 1);
    third.reset();

    // Once the first program is gone, a start opens the store with the first one's sale.
    first.reset();
    auto again = start();
    ASSERT_TRUE(waitUntil([&] { return again->run->rootView() != nullptr; }));
    EXPECT_EQ(again->run->store().getText(u"outbox:pendientes"_s), u"venta de la primera"_s);
}

// A sign-in link opened from outside starts the program again with the link as its argument; the
// running program takes it as a sign-in callback. An address of another scheme reaches it too, but
// is no sign-in.
TEST_F(ProgramStarts, ASignInLinkOpenedFromOutsideReachesTheRunningProgramsBackendClient)
{
    TestSupport::ScriptedServer backend;
    answerEverySignIn(backend);
    auto first = start();
    ASSERT_TRUE(waitUntil([&] { return first->run->rootView() != nullptr; }));
    QSignalSpy received(first->run.get(), &AppRun::launchReceived);
    const auto verifications = [&] {
        int count = 0;
        for (const auto &request : backend.requests())
            count += request.path == "/auth/v1/verify" ? 1 : 0;
        return count;
    };

    auto foreign = start({u"--url=otra://login-callback?token_hash=h0&type=magiclink"_s});
    ASSERT_TRUE(waitUntil([&] { return foreign->ended.has_value(); }));
    ASSERT_EQ(received.size(), 1);

    const QString link = u"vendalia://login-callback?token_hash=h1&type=magiclink"_s;
    auto second = start(Core::Ui::launchArgumentsToForward({link}, {}));
    ASSERT_TRUE(waitUntil([&] { return second->ended.has_value(); }));
    EXPECT_EQ(second->ended, 0);
    ASSERT_TRUE(waitUntil([&] { return first->run->backend().auth().session().has_value(); }));
    EXPECT_EQ(verifications(), 1);
    EXPECT_EQ(backend.requests().back().body, R"({"type":"magiclink","token_hash":"h1"})");
    EXPECT_EQ(first->run->backend().auth().currentUser()->email, u"ana@vendalia.local"_s);
}

// Opened by a link while it was not running, the program takes the link once it has started.
TEST_F(ProgramStarts, AProgramStartedByASignInLinkTakesItAfterStarting)
{
    TestSupport::ScriptedServer backend;
    answerEverySignIn(backend);
    const QStringList arguments{u"vendalia://login-callback?token_hash=h2"_s};
    auto first = start({}, Core::Ui::readLaunchOptions(arguments, {}));
    ASSERT_TRUE(waitUntil([&] { return first->run->rootView() != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return first->run->backend().auth().session().has_value(); }));
    ASSERT_FALSE(backend.requests().empty());
    EXPECT_EQ(backend.requests().back().path, "/auth/v1/verify");
    EXPECT_EQ(backend.requests().back().body, R"({"type":"magiclink","token_hash":"h2"})");
}

QString sale(const char *id)
{
    return QString::fromUtf8(R"({"id":"%1","total":25.5})").arg(QLatin1String(id));
}

// The main file lost its end in a power cut and holds two queued sales; the backup holds one
// other. After the start all three are queued, each once, and the user is told once.
TEST_F(ProgramStarts, ADamagedStoreQueuesTheSalesOfBothFilesAndTellsTheUserOnce)
{
    QDir().mkpath(QFileInfo(storePath()).absolutePath());
    const QByteArray main = Core::detail::encodeStoreDocument(
        {{u"outbox:pendientes"_s, StoreValue(QStringList{sale("v2"), sale("v3")})},
         {u"sync:productos:t1"_s, StoreValue(QString(400, u's'))}});
    const QByteArray backup = Core::detail::encodeStoreDocument(
        {{u"outbox:pendientes"_s, StoreValue(QStringList{sale("v1")})}});
    for (const auto &[file, bytes] : {std::pair{storePath(), main.left(main.size() - 200)},
                                      {storePath() + u".bak"_s, backup}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    auto program = start();
    ASSERT_TRUE(waitUntil([&] { return program->run->rootView() != nullptr; }));
    EXPECT_EQ(program->run->store().getTextList(u"outbox:pendientes"_s),
              (QStringList{sale("v1"), sale("v2"), sale("v3")}));
    ASSERT_TRUE(waitUntil([&] { return !messageShown(program->host.get()).isEmpty(); }));
    EXPECT_EQ(messageShown(program->host.get()),
              (QStringList{u"Datos recuperados"_s,
                           u"Los datos de este equipo estaban dañados y se recuperó lo que aún se "
                           u"podía leer, con 3 ventas por enviar."_s}));
    runTask(program->run->store().flush());
    program.reset();

    auto next = start();
    ASSERT_TRUE(waitUntil([&] { return next->run->rootView() != nullptr; }));
    EXPECT_TRUE(messageShown(next->host.get()).isEmpty());
    EXPECT_EQ(next->run->store().getTextList(u"outbox:pendientes"_s)->size(), 3);
}

// A store file that cannot be opened: the start says what helps, naming the folder, and does not
// ask to reopen the program.
TEST_F(ProgramStarts, AStoreThatCannotBeOpenedNamesItsFolder)
{
    ASSERT_TRUE(QDir().mkpath(storePath())); // there, and not a file that opens
    TestSupport::FakeClock clock;
    auto program = start({}, {}, Core::Ui::PlatformServices::desktop(), &clock);
    QLabel *failure = nullptr;
    // The store tries the file again for a while of its clock before it gives up.
    while (!failure) {
        ASSERT_TRUE(waitUntil([&] {
            failure = program->host->findChild<QLabel *>(u"startFailure"_s);
            return failure != nullptr || clock.pendingTimers() > 0;
        }));
        if (!failure)
            clock.advance(100ms);
    }
    EXPECT_EQ(
        failure->text(),
        u"No se pudieron abrir los datos de este equipo: revisa los permisos de la carpeta "_s +
            QDir::toNativeSeparators(QFileInfo(storePath()).absolutePath()) + u" o pide ayuda."_s);
    EXPECT_EQ(program->run->rootView(), nullptr);
}

} // namespace

namespace {

// What a second start hands over: the launch address (an argument wins over the environment's) and
// the operator-console request; nothing else of the command line.
TEST(LaunchToForward, IsTheLaunchAddressAndTheConsoleRequest)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
        QString environment;
        QStringList forwarded;
    };
    const Case cases[] = {
        {"nothing asked", {u"--verbose"_s}, {}, {}},
        {"address in the arguments", {u"--url=vendalia://a"_s}, {}, {u"--url=vendalia://a"_s}},
        {"address in the environment", {}, u"vendalia://b"_s, {u"--url=vendalia://b"_s}},
        {"the argument wins",
         {u"--url=vendalia://a"_s},
         u"vendalia://b"_s,
         {u"--url=vendalia://a"_s}},
        {"console", {u"--admin"_s, u"--admin=no"_s}, {}, {u"--admin"_s}},
        {"a link of the program's scheme, as the desktop opens it",
         {u"vendalia://login-callback?code=c1"_s},
         {},
         {u"--url=vendalia://login-callback?code=c1"_s}},
        {"a link of another scheme", {u"otra://login-callback?code=c1"_s}, {}, {}},
        {"both",
         {u"--admin"_s, u"--url=vendalia://a"_s},
         {},
         {u"--url=vendalia://a"_s, u"--admin"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Core::Ui::launchArgumentsToForward(c.arguments, c.environment), c.forwarded);
    }
}

} // namespace
