/*
 * Checks the updater in the order it works: comparing versions, accepting a folder address,
 * reading version.json, then downloading an installer and handing it over. The fixture's server
 * plays back queued replies, and m_log records what was started and whether the app was told to
 * quit. A test can therefore prove both that a good download is started once and that a bad one is
 * never started.
 */
#include "core/errors/failures.h"
#include "core/update/updater.h"

#include "support.h"
#include "updatefixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Core::UpdateInfo;
using Core::Updater;
using TestSupport::FakeInstaller;
using TestSupport::installerBytes;
using TestSupport::runTask;
using TestSupport::ScriptedReply;
using TestSupport::sha256Of;
using TestSupport::UpdaterTest;

TEST(CompareVersions, PiecesCompareAsNumbers)
{
    struct Case
    {
        const char *candidate;
        bool newer;
    };
    // Pieces count from the left as numbers, so 1.0.9 is older than 1.0.12 although it sorts after
    // it as text. The suffix of 1.0.13-beta doesn't stop it from being newer, while a leading v or
    // a piece too large for a 64-bit integer makes the answer false.
    for (const Case &c :
         {Case{"1.0.12", false}, Case{"1.0.13", true}, Case{"1.1.0", true}, Case{"1.0.9", false},
          Case{"2.0.0", true}, Case{"0.9.99", false}, Case{"1.0.13-beta", true},
          Case{"v1.0.13", false}, Case{"1.0.99999999999999999999", false}}) {
        SCOPED_TRACE(c.candidate);
        EXPECT_EQ(Core::compareVersions(QString::fromLatin1(c.candidate), u"1.0.12"_s), c.newer);
    }
}

TEST(UpdateFolder, OnlyHttpsOrLoopbackHttpForTests)
{
    struct Case
    {
        const char *url;
        bool loopbackAllowed;
        bool allowed;
    };
    // Plain http needs both a loopback address and the flag: the flag alone doesn't admit another
    // host, and it doesn't admit ftp on loopback either.
    for (const Case &c : {Case{"https://descargas.example.mx/pos", false, true},
                          Case{"http://descargas.example.mx/pos", true, false},
                          Case{"http://127.0.0.1:8080/pos", false, false},
                          Case{"http://127.0.0.1:8080/pos", true, true},
                          Case{"ftp://127.0.0.1/pos", true, false}, Case{"", true, false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(Core::isAllowedUpdateFolder(QUrl(QString::fromLatin1(c.url)), c.loopbackAllowed),
                  c.allowed);
    }
}

// What version.json offers: only a newer plain three-number version that names its installer's
// digest.
TEST_F(UpdaterTest, VersionFileDecidesWhatIsOffered)
{
    struct Case
    {
        const char *name;
        ScriptedReply reply;
        std::optional<QString> offered;
    };
    auto json = [](int status, QByteArray body) {
        return ScriptedReply::json(status, std::move(body));
    };
    // compareVersions() alone would take 1.0.13-beta as newer, so fetchUpdateInfo() itself has to
    // refuse that row. The server error row carries a perfectly good body, which means the status
    // must be looked at before the content. In the row "a number" the version is a JSON number and
    // not a text.
    const std::vector<Case> cases{
        {"same version", json(200, versionBody("\"1.0.12\"")), std::nullopt},
        {"patch newer", json(200, versionBody("\"1.0.13\"")), u"1.0.13"_s},
        {"minor newer", json(200, versionBody("\"1.1.0\"")), u"1.1.0"_s},
        {"older", json(200, versionBody("\"1.0.9\"")), std::nullopt},
        {"pre-release", json(200, versionBody("\"1.0.13-beta\"")), std::nullopt},
        {"leading v", json(200, versionBody("\"v1.0.13\"")), std::nullopt},
        {"a number", json(200, versionBody("1.013")), std::nullopt},
        {"no digest", json(200, versionBody("\"1.0.13\"", false)), std::nullopt},
        {"not an object", json(200, "[\"1.0.13\"]"), std::nullopt},
        {"not modified", json(304, ""), std::nullopt},
        {"server error", json(500, versionBody("\"1.0.13\"")), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_server.enqueue(c.reply);
        Updater updater(options());
        const std::optional<UpdateInfo> info = runTask(updater.fetchUpdateInfo());
        // fetchUpdateInfo() may answer with a version that isn't newer, so an offer needs both an
        // answer and a comparison that says newer. A case with nothing to offer passes whichever
        // of the two rules it out.
        const bool newer = info && Core::compareVersions(info->version, updater.currentVersion());
        EXPECT_EQ(newer ? std::optional<QString>(info->version) : std::nullopt, c.offered);
        if (newer) {
            // The installer keeps one file name for every release; the version in the query is
            // what makes the address differ.
            EXPECT_EQ(info->url, options().folder + u"/VendaliaPOS-Setup.exe?v="_s + *c.offered);
        }
    }
    ASSERT_FALSE(m_server.requests().empty());
    EXPECT_EQ(m_server.requests().front().path, "/descargas/version.json");
    EXPECT_TRUE(m_server.requests().front().hasQueryKey(u"t"_s));
}

TEST_F(UpdaterTest, SlowVersionFileGivesNothing)
{
    ScriptedReply slow = ScriptedReply::json(200, versionBody("\"1.0.13\""));
    slow.delay = std::chrono::hours(1); // held back for longer than the test
    m_server.enqueue(slow);
    Updater updater(options(std::chrono::milliseconds(100)));
    auto fetching = updater.fetchUpdateInfo();
    // The request has to be under way before the clock moves, so that the 100 ms run out while the
    // fetch is waiting for its answer.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return m_server.requests().size() == 1; }));
    m_clock.advance(std::chrono::milliseconds(100));
    EXPECT_FALSE(runTask(std::move(fetching)).has_value());
}

TEST_F(UpdaterTest, VerifiedDownloadIsHandedOverWithTheSilentArguments)
{
    ScriptedReply reply{200, {{"Content-Type", "application/octet-stream"}}, installerBytes};
    // Pieces of 250 bytes with a pause between them arrive one by one. The installer is 1000 bytes
    // long, so the reports after each piece are 0.25, 0.5, 0.75 and 1.0.
    reply.chunkSize = 250;
    reply.chunkPause = std::chrono::milliseconds(60);
    m_server.enqueue(reply);
    Updater updater(options());
    std::vector<double> reports;

    runTask(updater.downloadAndInstallUpdate(offered(), [&](double f) { reports.push_back(f); }));

    EXPECT_EQ(reports, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    EXPECT_EQ(m_log->starts, 1);
    EXPECT_EQ(m_log->quits, 1);
    EXPECT_EQ(m_log->startedBytes, installerBytes);
    EXPECT_TRUE(m_log->path.endsWith(u"/VendaliaPOS-Setup.exe"_s));
    // The folder gives other accounts no right to read or write, so they can't swap the file
    // between the digest check and the start.
    EXPECT_EQ(QFile(QFileInfo(m_log->path).path()).permissions() &
                  (QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(m_log->arguments, (QStringList{u"/SILENT"_s, u"/SUPPRESSMSGBOXES"_s, u"/NORESTART"_s,
                                             u"/CLOSEAPPLICATIONS"_s, u"/RESTARTAPPLICATIONS"_s}));
    // A download that was handed over stays on disk for the installer to run from, so the test has
    // to remove the folder itself.
    QDir(QFileInfo(m_log->path).path()).removeRecursively();
}

// Nothing that was not received whole and exactly as announced is ever started.
TEST_F(UpdaterTest, RefusedOrDamagedDownloadStartsNothing)
{
    struct Case
    {
        const char *name;
        ScriptedReply reply;
        QString digest;
        const char *message; // nothing: any failure
    };
    ScriptedReply whole{200, {}, installerBytes};
    ScriptedReply truncated{200, {}, installerBytes.left(500)};
    // Announcing 1000 bytes and sending 500 makes the body end early, which is a different failure
    // from a whole body with the wrong digest.
    truncated.announcedLength = 1000;
    const std::vector<Case> cases{
        {"not found", ScriptedReply{404, {}, "no"}, sha256Of(installerBytes),
         "No se pudo descargar la actualización (404)."},
        {"truncated", truncated, sha256Of(installerBytes), nullptr},
        {"wrong digest", whole, sha256Of("otra cosa"), nullptr},
        {"no connection", ScriptedReply{200, {}, {}, {}, true}, sha256Of(installerBytes), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_server.enqueue(c.reply);
        Updater updater(options());
        try {
            // The progress callback is left empty, so bytes must also be received with nobody
            // listening.
            runTask(updater.downloadAndInstallUpdate(offered(c.digest), {}));
            ADD_FAILURE() << "the download was accepted";
        } catch (const Core::Failure &failure) {
            // Only the refused status has a fixed text. The other cases just have to end in a
            // Core::Failure; another exception type would pass this catch by and fail the test.
            if (c.message) {
                EXPECT_EQ(failure.text(), QString::fromUtf8(c.message));
            }
        }
        EXPECT_EQ(m_log->starts, 0);
        EXPECT_EQ(m_log->quits, 0);
        // A rejected file must not be left behind, whether it came short or with other content.
        EXPECT_FALSE(QFile::exists(updater.lastDownloadPath()));
    }
}
