// A day at the register against the stand-in: open with a float, sell, cancel, cut; the summary
// shows what the backend computed.
#include "sale/shifts/shiftbook.h"
#include "sale/shifts/shifttexts.h"

#include "shiftfixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ShiftTests;
using Core::Json;
using TestSupport::runTask;

namespace {

// Drops each line's kind, so the expectations on the summary compare wording and order alone.
QStringList texts(const QList<Sale::CashCutLine> &lines)
{
    QStringList out;
    for (const Sale::CashCutLine &line : lines)
        out << line.text;
    return out;
}

TEST(ShiftBookStandIn, OpenSellCancelAndCutMatchWhatTheBackendComputed)
{
    REQUIRE_DATABASE();
    StandInShift f;
    Sale::ShiftBook book(*f.backend, f.store, f.clock);
    const QString reg = QString::fromLatin1(kRegister);

    Sale::ShiftState state = runTask(book.load(reg));
    EXPECT_FALSE(state.openShift);
    runTask(book.openShift(reg, 500));
    state = runTask(book.load(reg));
    ASSERT_TRUE(state.openShift);
    // Taking the title from its second field on leaves out whatever stands before the first
    // separator, so only the float is checked.
    EXPECT_EQ(Sale::shiftCardTitle(state.openShift).section(u" · "_s, 1), u"fondo $500.00"_s);
    EXPECT_EQ(state.sales.size(), 0u);

    f.sell(kRefresco, 2, "efectivo", 50);                   // 36, change 14
    f.sell(kAgua, 1, "tarjeta", 12);                        // 12
    // The id is kept because this is the sale cancelled next; its 12 in cash must then vanish from
    // every total.
    const QString third = f.sell(kAgua, 1, "efectivo", 20); // 12, change 8, cancelled below
    runTask(book.cancelSale(third, u"Cobrada dos veces"_s));

    state = runTask(book.load(reg));
    ASSERT_EQ(state.sales.size(), 3u);
    EXPECT_EQ(Core::text(state.sales[0], "id"), third); // newest first
    EXPECT_TRUE(Sale::isCancelledSale(state.sales[0]));
    // 36 + 12 = 48: the cancelled 12 stays in the list but counts neither in the amount nor in the
    // number of tickets.
    EXPECT_EQ(Sale::soldLine(state.sales), u"Vendido: $48.00 en 2 tickets"_s);
    ASSERT_TRUE(state.sales[2]["venta_pagos"].is_array());
    EXPECT_EQ(state.sales[2]["venta_detalle"][0]["descripcion"], "Refresco de cola 600 ml");

    const QString shiftId = Core::text(*state.openShift, "id");
    const std::optional<Json> answer = runTask(book.closeShift(shiftId, 600));
    ASSERT_TRUE(answer);
    // Reads the closed shift's row directly, so the stored figures are checked apart from the
    // answer that feeds the summary.
    const std::string stored =
        f.db.scalar("SELECT concat_ws('|', efectivo_esperado, diferencia, resumen->>'ventas', "
                    "resumen->>'canceladas') FROM turnos "
                    "WHERE id = '" +
                    shiftId.toStdString() + "'");
    // Expected cash is the float of 500 plus the 36 paid in cash. The card's 12 and the cancelled
    // 12 stay out, and 600 counted less 536 leaves 64.
    EXPECT_EQ(stored, "536|64|2|1");
    const QStringList lines = texts(Sale::cashCutLines(*answer));
    // Only the first four and the last three lines are compared; what comes between them is left
    // open here.
    EXPECT_EQ(lines.mid(0, 4),
              (QStringList{u"Ventas: 2 (canceladas 1)"_s, u"Total vendido: $48.00"_s,
                           u"  efectivo: $36.00"_s, u"  tarjeta: $12.00"_s}));
    EXPECT_EQ(lines.mid(lines.size() - 3),
              (QStringList{u"Efectivo esperado: $536.00"_s, u"Efectivo contado: $600.00"_s,
                           u"Diferencia: $64.00"_s}));

    // With the shift closed the list is the register's day, the same three sales.
    state = runTask(book.load(reg));
    EXPECT_FALSE(state.openShift);
    EXPECT_EQ(state.sales.size(), 3u);
}

TEST(ShiftBookStandIn, TransferProofsComeFromTheDevice)
{
    REQUIRE_DATABASE();
    StandInShift f;
    EXPECT_TRUE(Sale::loadTransferProofs(f.store).isEmpty());
    // The value of "v2" is a number, not a path: that entry is dropped without losing the valid
    // one beside it.
    runTask(
        f.store.setText(u"comprobantes_transferencia"_s, uR"({"v1": "/fotos/v1.jpg", "v2": 7})"_s));
    const QMap<QString, QString> proofs = Sale::loadTransferProofs(f.store);
    EXPECT_EQ(proofs, (QMap<QString, QString>{{u"v1"_s, u"/fotos/v1.jpg"_s}}));
}

} // namespace
