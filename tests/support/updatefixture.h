/*
 * Points an updater at a scripted server on this machine and gives it an installer that only
 * writes down what it was asked to do. The fixture and the installers made by options() share one
 * log, so a test can still read it after the installer was given away inside the options. By
 * default offered() and versionBody() carry the SHA-256 of the same payload, installerBytes.
 */
#pragma once

#include "core/update/installer.h"
#include "core/update/updater.h"

#include "fakeclock.h"
#include "scriptedserver.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace TestSupport {

// Records the hand-over instead of starting anything.
class FakeInstaller final : public Core::Installer
{
public:
    struct Log
    {
        bool supported = true;
        QString path;
        QStringList arguments;
        QByteArray startedBytes;
        int starts = 0;
        int quits = 0;
    };
    explicit FakeInstaller(std::shared_ptr<Log> log) : m_log(std::move(log)) {}
    bool isSupported() const override { return m_log->supported; }
    bool start(const QString &path, const QStringList &arguments) override
    {
        ++m_log->starts;
        m_log->path = path;
        m_log->arguments = arguments;
        QFile file(path);
        // The content is read during the call, so a test can check it even if the file is gone
        // later. A file that cannot be opened leaves startedBytes as it was, and the start still
        // counts as successful.
        if (file.open(QIODevice::ReadOnly))
            m_log->startedBytes = file.readAll();
        return true;
    }
    void quitProgram() override { ++m_log->quits; }

private:
    std::shared_ptr<Log> m_log;
};

inline QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

inline const QByteArray installerBytes = QByteArray(1000, 'x');

// A loopback update site and a fake installer.
class UpdaterTest : public ::testing::Test
{
protected:
    Core::Updater::Options options(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        Core::Updater::Options o;
        // The URL's trailing slash is stripped because the appended path brings its own; otherwise
        // the two would meet as "//descargas".
        o.folder = m_server.url().toString(QUrl::StripTrailingSlash) + QStringLiteral("/descargas");
        o.currentVersion = QStringLiteral("1.0.12");
        o.checkTimeout = timeout;
        // Only the address is passed, so whatever uses these options must not outlive the fixture.
        o.clock = &m_clock;
        o.allowLoopbackHttp = true;
        o.installer = std::make_unique<FakeInstaller>(m_log);
        return o;
    }
    Core::UpdateInfo offered(const QString &sha = sha256Of(installerBytes))
    {
        const QString site = m_server.url().toString(QUrl::StripTrailingSlash);
        return {QStringLiteral("1.0.13"), site + QStringLiteral("/VendaliaPOS-Setup.exe?v=1.0.13"),
                sha};
    }
    // `versionJson` goes in as raw JSON: a string has to bring its own quotes, and a test can just
    // as well pass a number or broken text.
    static QByteArray versionBody(const char *versionJson, bool withHash = true)
    {
        QByteArray body = "{\"version\":" + QByteArray(versionJson);
        if (withHash)
            body += ",\"sha256\":\"" + sha256Of(installerBytes).toLatin1() + "\"";
        return body + "}";
    }

    TestSupport::ScriptedServer m_server;
    TestSupport::FakeClock m_clock{QDateTime::currentDateTimeUtc()};
    std::shared_ptr<FakeInstaller::Log> m_log = std::make_shared<FakeInstaller::Log>();
};

} // namespace TestSupport
