#pragma once

#include "core/json/row.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace Sale {

// What the cash-shift screen writes, worked out from the rows it read.

// Local midnight of `now`'s day, as UTC ISO-8601 text: where "today's sales" begin.
QString startOfTodayUtc(const QDateTime &now);

// "Sin turno abierto (…)" or "Turno abierto desde 08:30 · fondo $500.00".
QString shiftCardTitle(const std::optional<Core::Json> &shift);
// "Vendido: $120.00 en 3 tickets": completed sales only.
QString soldLine(const Core::Json &sales);

bool isCancelledSale(const Core::Json &sale);
// "14:05 · $38.25", with " · CANCELADA" for a cancelled sale.
QString saleTitle(const Core::Json &sale);
// The customer's name and the lines' descriptions ("Ana · Refresco, Pan"); no customer, no name.
QString saleSubtitle(const Core::Json &sale);

// The question asked before a cash cut while `pending` sales still wait on the device.
QString pendingSalesQuestion(int pending);

// One line of the cash-cut summary.
struct CashCutLine
{
    enum class Kind { Text, Bold, Divider };
    Kind kind = Kind::Text;
    QString text;
    bool operator==(const CashCutLine &) const = default;
};
// The summary of a `cerrar_turno` answer, in order.
QList<CashCutLine> cashCutLines(const Core::Json &answer);

} // namespace Sale
