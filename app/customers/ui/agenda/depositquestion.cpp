/*
 * Connects the deposit charge to the sale screen: its cart, an amount form, its checkout and its
 * notices are handed over as hooks, and the charge itself runs in
 * Customers::chargeAppointmentDeposit. The hooks hold the screen by a guarded pointer, since it
 * may close during a wait.
 */
#include "customers/ui/agenda/depositquestion.h"

#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/frame/notices.h"
#include "customers/agenda/depositcharge.h"
#include "sale/cart/cart.h"
#include "sale/ui/sale/salescreen.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

namespace {

// Serves as the field's label and as the key its answer is read by, so both uses must share it.
const QString kAmountField = u"Monto a cobrar"_s;

QCoro::Task<std::optional<QString>> askAmount(QPointer<QWidget> screen, QString title)
{
    Core::Ui::FormOptions options;
    options.numericFields.insert(kAmountField);
    options.submitLabel = u"Cobrar"_s;
    auto asking = Core::Ui::showFormDialog(screen, std::move(title), {{kAmountField, std::nullopt}},
                                           std::move(options));
    const std::optional<Core::Ui::FormResult> answer = co_await asking;
    if (!answer)
        co_return std::nullopt;
    // The text is passed on as typed; a closed form gives nothing instead.
    co_return answer->value(kAmountField);
}

} // namespace

QCoro::Task<> chargeAppointmentDeposit(QWidget *saleScreen)
{
    QPointer<Sale::SaleScreen> screen(qobject_cast<Sale::SaleScreen *>(saleScreen));
    if (!screen)
        co_return;
    DepositHooks hooks;
    hooks.cart = screen->cart();
    hooks.screenShown = [screen] { return screen && Core::Ui::isStillShown(screen); };
    hooks.askAmount = [screen](QString title) {
        return askAmount(QPointer<QWidget>(screen.data()), std::move(title));
    };
    // This lambda is a coroutine whose capture lives in the hook, so the hooks must outlast the
    // checkout.
    hooks.checkout = [screen]() -> QCoro::Task<> {
        if (screen)
            co_await screen->charge();
    };
    hooks.notice = [screen](QString text) { Core::Ui::showNotice(screen, text); };
    co_await Customers::chargeAppointmentDeposit(std::move(hooks));
}

} // namespace Customers::Ui
