/*
 * Turns the rows of shifts, sales and cash cuts into the Spanish text that the cash-shift screen
 * writes. The functions keep no state and send nothing to the backend, so each can be called alone
 * and in any order. Small local helpers read a time, an amount or a count from a row. The amount
 * and count helpers write zero for an absent field, which lets the cash-cut summary keep its full
 * set of lines when an answer is incomplete.
 */
#include "sale/shifts/shifttexts.h"

#include "core/format/dates.h"
#include "core/format/money.h"
#include "core/format/numbers.h"
#include "sale/shifts/shiftwire.h"
#include "sale/wire.h"

#include <QStringList>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace Sale {

namespace {

QDateTime localTime(const Core::Json &row, const char *key)
{
    return Core::parseTimestamp(Core::text(row, key)).toLocalTime();
}

// An amount that is absent, null or sent as text counts as 0, so a string "12.50" is written as
// zero money, not as 12.50.
QString moneyOf(const Core::Json &row, const char *key)
{
    const auto it = row.is_object() ? row.find(key) : row.end();
    return Core::formatMoney(it == row.end() || !it->is_number() ? 0.0 : Core::toDouble(*it));
}

// A count as the backend sent it (5 stays "5").
QString countText(const Core::Json &row, const char *key)
{
    const auto it = row.is_object() ? row.find(key) : row.end();
    if (it == row.end() || it->is_null())
        return u"0"_s;
    // A string is taken without its quotes, which dump() would keep; numbers go through dump().
    return it->is_string() ? Core::fromStd(it->get<std::string>()) : Core::fromStd(it->dump());
}

} // namespace

QString startOfTodayUtc(const QDateTime &now)
{
    // The day is chosen in local time and only then converted. At UTC-6, 20:00 on the 10th is
    // already the 11th in UTC, yet the result is 06:00 UTC of the 10th.
    const QDateTime midnight(now.toLocalTime().date(), QTime(0, 0), QTimeZone::systemTimeZone());
    return midnight.toUTC().toString(Qt::ISODate);
}

QString shiftCardTitle(const std::optional<Core::Json> &shift)
{
    if (!shift)
        return u"Sin turno abierto (las ventas cuentan en el día, no en un corte)"_s;
    return u"Turno abierto desde "_s + Core::timeText(localTime(*shift, Wire::abierto_en)) +
           u" · fondo "_s + Core::formatMoney(Core::number(*shift, Wire::fondo_inicial));
}

bool isCancelledSale(const Core::Json &sale)
{
    return Core::text(sale, Wire::estado) == QLatin1StringView(Wire::cancelada);
}

QString soldLine(const Core::Json &sales)
{
    double sum = 0;
    int count = 0;
    for (const Core::Json &sale : sales) {
        // Any state other than completed is left out of both figures: completed sales of 40 and 80
        // beside a cancelled one of 15 give 120 in 2 tickets.
        if (Core::text(sale, Wire::estado) != QLatin1StringView(Wire::completada))
            continue;
        sum += Core::number(sale, Wire::total);
        ++count;
    }
    return u"Vendido: "_s + Core::formatMoney(sum) + u" en "_s + QString::number(count) +
           u" tickets"_s;
}

QString saleTitle(const Core::Json &sale)
{
    QString title = Core::timeText(localTime(sale, Wire::creado_en)) + u" · "_s +
                    Core::formatMoney(Core::number(sale, Wire::total));
    if (isCancelledSale(sale))
        title += u" · CANCELADA"_s;
    return title;
}

QString saleSubtitle(const Core::Json &sale)
{
    QStringList descriptions;
    const auto lines = sale.find(Wire::venta_detalle);
    if (lines != sale.end() && lines->is_array())
        for (const Core::Json &line : *lines)
            descriptions << Core::text(line, Wire::descripcion);
    QStringList parts;
    const auto customer = sale.find(Wire::clientes);
    // The name becomes a part only when there is one, so a sale without a customer starts with its
    // descriptions and not with a separator.
    if (customer != sale.end() && customer->is_object() && Core::has(*customer, Wire::nombre))
        parts << Core::text(*customer, Wire::nombre);
    parts << descriptions.join(u", "_s);
    return parts.join(u" · "_s);
}

QString pendingSalesQuestion(int pending)
{
    return u"Hay "_s + QString::number(pending) +
           u" venta(s) sin conexión que todavía no se envían y no entrarán en este corte. ¿Cerrar de todos modos?"_s;
}

QList<CashCutLine> cashCutLines(const Core::Json &answer)
{
    using Kind = CashCutLine::Kind;
    // `summary` is a reference to the answer's own object or to this one, so `empty` has to live
    // as long as it does.
    const Core::Json empty = Core::Json::object();
    const auto found = answer.is_object() ? answer.find(Wire::resumen) : answer.end();
    const Core::Json &summary = found != answer.end() && found->is_object() ? *found : empty;
    QList<CashCutLine> lines;
    lines.append({Kind::Text, u"Ventas: "_s + countText(summary, Wire::ventas_count) +
                                  u" (canceladas "_s + countText(summary, Wire::canceladas) +
                                  u")"_s});
    lines.append({Kind::Text, u"Total vendido: "_s + moneyOf(summary, Wire::total_vendido)});
    const auto methods = summary.find(Wire::pagos_por_metodo);
    if (methods != summary.end() && methods->is_object())
        for (auto it = methods->begin(); it != methods->end(); ++it)
            lines.append(
                {Kind::Text, u"  "_s + Core::fromStd(it.key()) + u": "_s +
                                 Core::formatMoney(it->is_number() ? Core::toDouble(*it) : 0.0)});
    lines.append(
        {Kind::Text, u"Ganancia estimada: "_s + moneyOf(summary, Wire::ganancia_estimada)});
    lines.append({Kind::Divider, {}});
    // These three are read from the answer itself, not from the summary inside it. The difference
    // is written as the backend sent it and is not worked out here.
    lines.append({Kind::Text, u"Efectivo esperado: "_s + moneyOf(answer, Wire::efectivo_esperado)});
    lines.append({Kind::Text, u"Efectivo contado: "_s + moneyOf(answer, Wire::efectivo_contado)});
    lines.append({Kind::Bold, u"Diferencia: "_s + moneyOf(answer, Wire::diferencia)});
    return lines;
}

} // namespace Sale
