#pragma once

#include "business/reports/reportdata.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Business::Reports {

// The report as a printable document: A4 portrait with 2 cm margins, one flowing body over as many
// pages as it needs, no header, footer or page numbers.
class ReportPdf
{
public:
    // One content block of the body.
    struct Block
    {
        enum class Kind { Heading, Line, Space, Table };
        Kind kind = Kind::Line;
        QString text; // the heading, the line, or the table's title
        QStringList columns{};
        QList<QStringList> rows{};
        qreal space = 0;
        bool operator==(const Block &) const = default;
    };

    // The blocks of a loaded report, in order.
    static QList<Block> blocks(const ReportData &report, const ReportHeading &heading);
    // A table block: 12 points of space, the title in bold, then the table.
    static Block table(const QString &title, const QStringList &columns,
                       const QList<QStringList> &rows);
    // The document's bytes.
    static QByteArray render(const QList<Block> &blocks, const QString &title = {});
};

} // namespace Business::Reports
