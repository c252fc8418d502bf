/*
 * Writes each mail as a file in its recipient's folder and reads the latest one back. lastBody()
 * relies on the names that send() gives, whose text order follows the clock and then the sequence
 * number; one mutex covers both.
 */
#include "gateway/mailbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMail, "standin.mail", QtInfoMsg)

namespace StandIn {

Mailbox::Mailbox(QString folder) : m_folder(std::move(folder)) {}

QString Mailbox::folderFor(const QString &to) const
{
    // " A@b" and "a@b" share a folder, and hex keeps path separators in an address out of the
    // path.
    return m_folder + u'/' + QString::fromLatin1(to.trimmed().toLower().toUtf8().toHex());
}

void Mailbox::send(const QString &to, const QString &subject, const QString &body)
{
    std::lock_guard lock(m_mutex);
    const QString dir = folderFor(to);
    QDir().mkpath(dir);
    // Zero padding makes text order equal number order; the sequence separates mails of the same
    // millisecond.
    const QString name = QStringLiteral("%1-%2.eml")
                             .arg(QDateTime::currentMSecsSinceEpoch(), 15, 10, QChar(u'0'))
                             .arg(++m_sequence, 8, 10, QChar(u'0'));
    QFile f(dir + u'/' + name);
    if (f.open(QIODevice::WriteOnly)) {
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        f.write(QStringLiteral("To: %1\nSubject: %2\n\n%3").arg(to, subject, body).toUtf8());
    }
    qCInfo(lcMail) << "mail written for" << to;
}

QString Mailbox::lastBody(const QString &to) const
{
    std::lock_guard lock(m_mutex);
    QDir dir(folderFor(to));
    const QStringList files = dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return {};
    QFile f(dir.filePath(files.last()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype split = text.indexOf(QStringLiteral("\n\n"));
    // Cuts at the first blank line, so later ones stay in the body.
    return split < 0 ? text : text.mid(split + 2);
}

} // namespace StandIn
