#include "business/ui/expenses/supplypurchasesscreen.h"

#include "business/expenses/expenseform.h"
#include "business/ui/expenses/supplypurchasedialog.h"
#include "business/wire.h"
#include "core/clock/clock.h"
#include "core/format/money.h"
#include "core/format/numbers.h"
#include "core/store/photostore.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/notices.h"

using namespace Qt::StringLiterals;

namespace Business::Ui {

namespace {

QCoro::Task<> recordPurchase(ExpenseBackend expenses, SupplyPurchase purchase,
                             std::shared_ptr<bool> created)
{
    auto adding = expenses.addSupply(std::move(purchase));
    *created = co_await adding;
}

} // namespace

SupplyPurchasesScreen::SupplyPurchasesScreen(ExpenseBackend expenses, const Core::Clock &clock,
                                             QWidget *parent)
    : ExpenseListScreen(std::move(expenses),
                        {Wire::concepto, Wire::id,
                         [](const Core::Json &row) {
                             return recordedSubtitle(row, Wire::comentario,
                                                     QTimeZone::systemTimeZone());
                         }},
                        u"Sin compras registradas."_s, u"Nueva compra"_s, u"Borrar"_s, parent),
      m_clock(clock)
{
    setObjectName(u"supplyPurchasesScreen"_s);
}

QCoro::Task<ExpenseList> SupplyPurchasesScreen::read(ExpenseBackend &expenses)
{
    return expenses.loadSupplies();
}

QString SupplyPurchasesScreen::headerText() const
{
    const double month = monthTotal(list().rows(), m_clock.now(), QTimeZone::systemTimeZone());
    return u"Compras de insumos este mes: "_s + Core::formatMoney(month) +
           u" (se suman a Egresos)"_s;
}

QCoro::Task<> SupplyPurchasesScreen::addSupplyPurchase()
{
    const Core::Ui::FlowRun flow = m_actions.start();
    ExpenseBackend expenses = m_expenses;
    Core::LocalStore *store = &expenses.store();
    auto values = std::make_shared<SupplyPurchaseValues>();
    auto asking = SupplyPurchaseDialog::open(this, values, store);
    const std::optional<bool> saved = co_await asking;
    if (!saved || !*saved || !flow.shown()) {
        Core::deleteLocalPhoto(values->ticketPhoto, store);
        Core::deleteLocalPhoto(values->articlePhoto, store);
        co_return;
    }
    SupplyPurchase purchase;
    purchase.what = values->what.trimmed();
    purchase.amount = Core::parseAmount(values->amount).value_or(0);
    purchase.comment = values->comment;
    purchase.ticketPhoto = values->ticketPhoto;
    purchase.addToArticles = values->addToArticles;
    const int pieces = piecesOf(values->pieces);
    purchase.article = {pieces,        values->articlePhoto, values->brand,
                        purchase.what, values->notes,        purchase.amount / std::max(pieces, 1)};
    auto created = std::make_shared<bool>(true);
    auto saving =
        Core::Ui::runWithFeedback(this, recordPurchase(expenses, std::move(purchase), created));
    const bool ok = co_await saving;
    if (!flow.alive())
        co_return;
    if (ok && flow.shown()) {
        if (!values->addToArticles)
            flow.notice(u"Compra registrada en egresos"_s);
        else if (*created)
            flow.notice(u"Compra registrada en egresos y agregada a Artículos"_s);
        else
            flow.notice(u"Compra registrada; el artículo ya existía: se sumaron "_s +
                        values->pieces + u" pieza(s)"_s);
    }
    auto reloading = load();
    co_await reloading;
}

QCoro::Task<> SupplyPurchasesScreen::deleteSupplyPurchase(Core::Json row)
{
    QString question =
        u"¿Borrar la compra \""_s + Core::text(row, Wire::concepto) + u"\"? Se resta de Egresos."_s;
    auto removing =
        removeAfterAsking(std::move(question), std::move(row), &ExpenseBackend::deleteSupply);
    co_await removing;
}

} // namespace Business::Ui
