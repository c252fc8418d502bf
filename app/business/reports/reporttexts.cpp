/*
 * Turns raw report values into the texts shown and exported, and picks the inventory rows that
 * count as low stock. The functions depend on their arguments alone and can be called in any
 * order. Odd input such as null, an unreadable date or an infinite number gives a fallback text
 * instead of an error.
 */
#include "business/reports/reporttexts.h"

#include "business/reports/xlsxworkbookwriter.h"
#include "core/format/dates.h"
#include "core/format/numbers.h"
#include "sale/receipt/receiptcontent.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Business::Reports {

ComparisonNote comparisonNote(double total, double previousTotal)
{
    // Handled first because the percentage below divides by the previous total. With 150 against
    // 120 the change is 25, giving "+25 %" in the Good tone; 90 against 120 gives "-25 %" in the
    // Error tone. Equal totals count as up and read "+0 %".
    if (previousTotal == 0)
        return {u"Sin ventas en el periodo anterior"_s, ComparisonNote::Tone::Default};
    const double change = (total - previousTotal) / previousTotal * 100;
    // A whole number, halves away from zero; -0.4 becomes 0, never "-0".
    const qint64 whole = std::isfinite(change) ? qint64(std::round(change)) : 0;
    const bool up = change >= 0;
    return {(up ? u"+"_s : QString()) + QString::number(whole) + u" % vs. periodo anterior"_s,
            up ? ComparisonNote::Tone::Good : ComparisonNote::Tone::Error};
}

QString paymentMethodLabel(const QString &key)
{
    // The same names as the receipt prints.
    return Sale::receiptPaymentLabel(key);
}

QString valueText(const Json &value)
{
    if (value.is_null())
        return u"0"_s;
    // Strings are taken out directly because dump() would put JSON quotes around them.
    if (value.is_string())
        return Core::fromStd(value.get<std::string>());
    return Core::fromStd(value.dump());
}

namespace {

QString shortest(double value)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return QString::fromLatin1(buffer, end - buffer);
}

} // namespace

QString wholeOrShortest(double value)
{
    if (!std::isfinite(value))
        return u"0"_s;
    // The bound keeps the value well inside qint64 before the cast; from 1e15 on, even whole
    // numbers take the shortest form, such as "1e+15".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return shortest(value);
}

QString shortestWithPoint(double value)
{
    return std::isfinite(value) ? XlsxWorkbookWriter::numberText(value) : u"0.0"_s;
}

QString hourLabel(const Json &hour)
{
    return u"%1:00"_s.arg(qint64(Core::toDouble(hour)), 2, 10, QChar(u'0'));
}

QString dayLabel(const QString &isoDay)
{
    const QDate day = Core::parseCalendarDate(isoDay);
    return day.isValid() ? Core::formatDate(day, u"d MMM") : isoDay;
}

QList<Json> lowStockRows(const Json &inventoryRows)
{
    QList<Json> rows;
    if (!inventoryRows.is_array())
        return rows;
    for (const Json &row : inventoryRows) {
        const Json product = row.contains("productos") && row["productos"].is_object()
                                 ? row["productos"]
                                 : Json::object();
        // Only an explicit false leaves a product out; a missing or non-boolean flag counts as
        // kept in stock.
        if (product.contains("inventariable") && product["inventariable"].is_boolean() &&
            !product["inventariable"].get<bool>())
            continue;
        const double stock = Core::toDouble(row.value("existencia", Json()));
        const double minimum = Core::toDouble(product.value("existencia_minima", Json()));
        // Reaching the minimum already counts: stock 5 with minimum 5 is listed, 6 is not.
        if (stock <= minimum)
            rows.append(row);
    }
    return rows;
}

QString workbookFileName(const QString &businessName, const QDate &from, const QDate &to)
{
    // The plus sign makes a whole run of other characters one underscore, so the accented letter
    // and the blank in "Café Niña" become a single "_".
    static const QRegularExpression others(u"[^A-Za-z0-9_]+"_s);
    QString name = businessName;
    name.replace(others, u"_"_s);
    return u"reporte-"_s + name + u'-' + Core::calendarDate(from) + u'-' + Core::calendarDate(to) +
           u".xlsx"_s;
}

QString printJobName(const QDate &from, const QDate &to)
{
    return u"reporte-"_s + Core::calendarDate(from) + u'-' + Core::calendarDate(to);
}

int exportRowCount(const Json &sales)
{
    return sales.contains("por_dia") && sales["por_dia"].is_array() ? int(sales["por_dia"].size())
                                                                    : 0;
}

} // namespace Business::Reports
