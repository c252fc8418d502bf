#pragma once

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace TestSupport {

// A written PDF read back with poppler's tools (pdftotext, pdfinfo), from a file of its own.
struct Poppler
{
    explicit Poppler(const QByteArray &pdf)
    {
        path = dir.filePath(QStringLiteral("documento.pdf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
    }
    QString run(const QString &tool, QStringList arguments = {}) const
    {
        QProcess process;
        arguments << path;
        if (tool == QStringLiteral("pdftotext"))
            arguments << QStringLiteral("-");
        process.start(tool, arguments);
        EXPECT_TRUE(process.waitForFinished(20000)) << tool.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    // Text as the text layer gives it back: the generator maps some of Manrope's punctuation
    // ("(", ")", ":") to blanks, so those count as blanks, and runs of blanks as one.
    static QString plain(QString text)
    {
        return text.replace(QRegularExpression(QStringLiteral("[():\\s]+")), QStringLiteral(" "));
    }
    QString text() const { return plain(run(QStringLiteral("pdftotext"))); }
    // One page's text, made plain.
    QString page(int n) const
    {
        return plain(run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(n),
                                                       QStringLiteral("-l"), QString::number(n)}));
    }
    int pages() const
    {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(run(QStringLiteral("pdfinfo")));
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    QTemporaryDir dir;
    QString path;
};

} // namespace TestSupport
