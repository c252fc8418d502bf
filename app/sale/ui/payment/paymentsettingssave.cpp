/*
 * Merges changed payment settings into the session's configuration, stores the merged document
 * and, once that has worked, puts it in the session. The first-run prompt turns the dialog's
 * answer into such a change and goes through the same save.
 */
#include "sale/ui/payment/paymentsettingssave.h"

#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/frame/screenflow.h"
#include "sale/payment/paymentconfiguration.h"
#include "sale/payment/paymentmethodsettings.h"
#include "sale/ui/payment/paymentmethodsdialog.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace Sale::Ui {

QCoro::Task<bool> savePaymentMethodSettings(QWidget *context, Backend::BackendClient &backend,
                                            Core::SharedBusinessSession session, Core::Json changes)
{
    if (!session)
        co_return false;
    // Kept in the coroutine's own frame, because the same document is needed again after the write
    // has finished.
    Core::Json merged = Core::configurationWithChanges(*session, changes);
    auto write = storePaymentConfiguration(backend, Core::tenantId(*session), merged);
    const bool saved = co_await Core::Ui::runWithFeedback(context, std::move(write),
                                                          u"Formas de pago guardadas"_s);
    // A failed write leaves the session on the configuration it had before.
    if (saved)
        session->replaceConfiguration(std::move(merged));
    co_return saved;
}

QCoro::Task<> promptPaymentMethodsOnFirstRun(QWidget *shell, Backend::BackendClient &backend,
                                             Core::SharedBusinessSession session)
{
    if (!session || !Core::isManagerOrAdmin(*session))
        co_return;
    const PaymentMethodSettings settings = readPaymentMethodSettings(*session);
    if (paymentSettingsConfigured(settings))
        co_return;
    // Started before the dialog opens, so that the check after the wait covers the whole time the
    // question was open.
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(shell);
    auto asking = showPaymentMethodsDialog(shell, settings, true);
    const std::optional<Core::Json> cobro = co_await asking;
    // An answer that arrives once the shell is no longer shown is dropped, not saved.
    if (!cobro || !flow.shown())
        co_return;
    Core::Json changes = Core::Json::object();
    changes["cobro"] = *cobro;
    auto saving =
        savePaymentMethodSettings(flow.screen(), backend, std::move(session), std::move(changes));
    co_await saving;
}

} // namespace Sale::Ui
