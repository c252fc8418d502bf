#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <variant>

namespace Business::Reports {

// A cell of a workbook: empty, a whole number, a floating number or a text.
using XlsxCell = std::variant<std::monostate, qint64, double, QString>;
using XlsxRow = QList<XlsxCell>;

struct XlsxSheet
{
    QString name;
    QList<XlsxRow> rows;
};

// The smallest Excel workbook that spreadsheet programs open without repair: every text an inline
// string, the first row of every sheet bold, nothing else styled. Built in memory; the archive is
// deterministic (a fixed timestamp, every entry deflated, no folder entries).
class XlsxWorkbookWriter
{
public:
    static QByteArray write(const QList<XlsxSheet> &sheets);

    // The worksheet part of one sheet's rows.
    static QString buildWorksheetXml(const QList<XlsxRow> &rows);
    // The listed name of a sheet: the characters Excel refuses replaced by a blank, at most 31
    // characters (code points, never half of one).
    static QString sheetName(const QString &name);
    // A floating value as the workbook stores it: the shortest text that reads back as the same
    // value, always with a decimal point ("12.0", "0.1"), exponent form from 1e+21 and below 1e-6;
    // empty for NaN and infinities (the cell is then left out).
    static QString numberText(double value);
};

// The column letters of a 0-based column index: 0 "A", 25 "Z", 26 "AA", 702 "AAA".
QString xlsxColumnName(int index);

// A text made safe for XML content and attribute values: & < > and " escaped; the control
// characters XML 1.0 refuses, lone surrogates, U+FFFE and U+FFFF dropped; tab, line feed and
// carriage return kept.
QString escapeXmlText(QStringView text);

} // namespace Business::Reports
