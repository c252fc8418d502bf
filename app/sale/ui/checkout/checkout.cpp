/*
 * Carries one sale from the payment dialog to the printed receipt in a single coroutine. All
 * copies of a Checkout share one State, and the coroutine holds both it and the host by shared
 * pointer, so they outlast the screen. The screen can go at any co_await, so its widget is asked
 * for again after a wait and the cart is watched through a QPointer. Two scope guards, one for the
 * `running` flag and one for the hold on the cart, undo their step on an early exit and are
 * dismissed once the flow has done it itself.
 */
#include "sale/ui/checkout/checkout.h"

#include "core/backend/backend.h"
#include "core/clock/clock.h"
#include "core/errors/translate.h"
#include "core/store/localstore.h"
#include "core/store/photostore.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/frame/notices.h"
#include "sale/cart/cart.h"
#include "sale/checkout/saledocument.h"
#include "sale/checkout/saleregistration.h"
#include "sale/outbox/offlinesalequeue.h"
#include "sale/payment/paymentmethodsettings.h"
#include "sale/receipt/receiptprinter.h"
#include "sale/ui/checkout/saledonedialog.h"
#include "sale/ui/payment/paymentdialog.h"

#include <QPointer>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace Sale::Ui {

// The references must outlive every checkout still running, while the queue may go earlier and
// then reads as null.
struct Checkout::State
{
    Core::Clock &clock;
    Core::LocalStore &store;
    Backend::BackendClient &backend;
    QPointer<OfflineSaleQueue> queue;
    Core::SharedBusinessSession session;
    CheckoutServices services;
    bool running = false;
};

namespace {

// For the paths that end without a sale. Once a sale is registered or queued, its proof is filed
// under the sale's id instead.
void deleteProofs(const std::vector<PaymentLine> &payments, Core::LocalStore &store)
{
    for (const PaymentLine &payment : payments)
        Core::deleteLocalPhoto(payment.proofPhotoKey, &store);
}

// Call it again after each co_await: a pointer obtained before the wait may belong to a screen
// that has gone since.
QWidget *shownWidget(const CheckoutHost &host)
{
    return host.stillShown() ? host.hostWidget() : nullptr;
}

// Both pointers are taken by value because a coroutine keeps its parameters in its own frame;
// references could dangle after the first suspension.
QCoro::Task<> runCheckout(std::shared_ptr<Checkout::State> state,
                          std::shared_ptr<CheckoutHost> host)
{
    if (!host || state->running)
        co_return;
    QPointer<Cart> cart = host->cart();
    QWidget *context = shownWidget(*host);
    // An early look that avoids asking payment for a cart already being charged. The cart can
    // still be taken while the dialog is open, so startCharging() below is what decides.
    if (!cart || !context || cart->charging())
        co_return;
    // Covers the payment and the registration; the sale-done dialog and the printing come after it,
    // so whatever becomes of a print the next "Cobrar" works.
    state->running = true;
    auto reset = qScopeGuard([state] { state->running = false; });

    // Stays empty when the service is empty. Wrapping an empty function would give a picker that
    // looks usable and throws when called.
    CustomerPicker pickCustomer;
    if (state->services.pickCustomer) {
        pickCustomer = [pick = state->services.pickCustomer,
                        session = state->session](QWidget *where) { return pick(where, session); };
    }
    auto paying =
        showPaymentDialog(context, *cart, readPaymentMethodSettings(*state->session), pickCustomer);
    const std::optional<std::vector<PaymentLine>> chosen = co_await paying;
    if (!chosen)
        co_return;
    const std::vector<PaymentLine> payments = *chosen;
    if (!cart || !host->stillShown()) {
        deleteProofs(payments, state->store); // nothing was sold: the proof belongs to no sale
        co_return;
    }

    const Core::BusinessSession &session = *state->session;
    // There is no co_await from here to startCharging(), so the document, the receipt data and the
    // cart being held describe the same contents.
    Core::Json document = buildSalePayload(*cart, session.registerId(), payments,
                                           session.branchId(), state->clock.now());
    if (cart->quotationId())
        document["cotizacion_id"] = cart->quotationId()->toStdString();
    // The id comes from the document that is sent and, if that fails, queued, so the receipt and
    // the filed proof name the same sale on either path.
    const QString saleId = Core::text(document, "id");

    // Kept for the end of the flow: the cart is emptied before it.
    const std::vector<CartLine> lines = cart->lines();
    SaleReceiptData receipt;
    receipt.saleId = saleId;
    receipt.change = cart->computeChange(payments).value_or(0.0);
    for (const CartLine &line : lines)
        receipt.lines.push_back(cartLineToReceiptJson(line));
    receipt.total = cart->cartTotal();
    receipt.saleDiscount = cart->saleDiscount();
    if (cart->customer())
        receipt.customerName = Core::text(*cart->customer(), "nombre");
    for (const PaymentLine &payment : payments)
        receipt.payments.push_back(paymentLineToJson(payment));
    receipt.businessName = Core::businessName(session);
    const Core::Json config = Core::businessConfiguration(session);
    if (const auto ticket = config.find("ticket"); ticket != config.end() && !ticket->is_null())
        receipt.ticket = *ticket;

    if (!cart->startCharging()) {
        deleteProofs(payments, state->store); // another screen is charging this cart
        co_return;
    }
    // The cart is frozen until the sale is stored or refused, whatever happens to the screen.
    auto release = qScopeGuard([cart] {
        if (cart)
            cart->finishCharging(false);
    });
    SaleSaved saved = SaleSaved::Registered;
    // A co_await is not allowed inside a catch block, and queueing the sale needs one, so the
    // exception is kept and dealt with after the handler.
    std::exception_ptr failure;
    try {
        auto registering = registerSale(state->backend, document);
        co_await registering;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Only a refusal the backend answered ends the sale. Any other failure, including an
        // exception not derived from std::exception, leaves this false and sends the sale to the
        // queue.
        bool refused = false;
        QString reason;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            refused = isAnsweredRefusal(error);
            reason = Core::translateBackendError(error);
        } catch (...) {
        }
        if (refused) {
            deleteProofs(payments, state->store);
            // Dismissed first so that the cart is released once, here, and not again when the
            // coroutine ends.
            release.dismiss();
            if (cart)
                cart->finishCharging(false); // the cart stays as it was
            if (QWidget *where = shownWidget(*host))
                Core::Ui::showNotice(where, reason);
            co_return;
        }
        Core::Json queued = document;
        queued["origen"] = "offline";
        // Stays false when the queue is gone or reports that it did not store the sale; both count
        // as OnlyInMemory.
        bool persisted = false;
        if (state->queue) {
            auto enqueueing = state->queue->enqueueOfflineSale(std::move(queued));
            persisted = co_await enqueueing;
        }
        saved = persisted ? SaleSaved::Queued : SaleSaved::OnlyInMemory;
    }

    // The guard would otherwise call finishCharging(false) at the end of the coroutine, after the
    // cart had been finished as sold and perhaps taken up by the next sale.
    release.dismiss();
    if (cart)
        cart->finishCharging(true);
    // Left active, the guard would fire when this flow ends and clear the flag of a second
    // checkout begun while this one's dialog was still open.
    reset.dismiss();
    state->running = false;
    receipt.offline = saved != SaleSaved::Registered;
    // While the screen is shown, the sale-done dialog carries this warning; the notice stands in
    // for it when no dialog can appear.
    if (saved == SaleSaved::OnlyInMemory && !shownWidget(*host))
        Core::Ui::showNotice(
            nullptr, u"La venta no se pudo guardar en este equipo: no cierres el programa hasta "
                     u"que se sincronice."_s);

    // Stops at the first payment with a proof, whether or not filing worked. The sale is already
    // stored, so a failure is only logged.
    for (const PaymentLine &payment : payments) {
        if (payment.proofPhotoKey) {
            try {
                auto filing = rememberTransferProof(state->store, saleId, *payment.proofPhotoKey);
                co_await filing;
            } catch (const std::exception &error) {
                qWarning("The transfer proof could not be filed: %s", error.what());
            }
            break;
        }
    }
    // A failure here is logged too, and the flow still reaches the refresh and the dialog.
    try {
        const ArticleQuantities charged = localArticleQuantities(lines);
        if (!charged.empty() && state->services.decrementLocalArticles) {
            auto lowering = state->services.decrementLocalArticles(state->session, charged);
            co_await lowering;
        }
    } catch (const std::exception &error) {
        qWarning("The local articles could not be lowered: %s", error.what());
    }

    host->refreshPendingCount();
    host->reloadCatalog();

    QWidget *where = shownWidget(*host);
    if (!where)
        co_return;
    const bool canPrint = bool(state->services.printReceipt);
    auto asking = showSaleDoneDialog(where, saved, receipt.change, canPrint);
    const std::optional<bool> print = co_await asking;
    // An empty answer, from a dialog that was dismissed, prints nothing, just like "Listo".
    if (print && *print && canPrint) {
        if (QWidget *still = shownWidget(*host)) {
            receipt.printedAt = state->clock.now();
            const auto printReceipt = state->services.printReceipt;
            try {
                auto printing = printReceipt(still, std::move(receipt));
                co_await printing;
            } catch (const std::exception &error) {
                if (QWidget *again = shownWidget(*host))
                    Core::Ui::showNotice(again, printFailureText(error));
            }
        }
    }
    if (host->stillShown())
        host->focusScanField();
}

} // namespace

Checkout::Checkout(Core::Ui::AppContext &app, OfflineSaleQueue &queue,
                   Core::SharedBusinessSession session, CheckoutServices services)
    : m_state(std::make_shared<State>(State{app.clock, app.store, app.backend, &queue,
                                            std::move(session), std::move(services)}))
{
}

QCoro::Task<> Checkout::operator()(std::shared_ptr<CheckoutHost> host) const
{
    return runCheckout(m_state, std::move(host));
}

bool Checkout::underWay() const
{
    return m_state->running;
}

} // namespace Sale::Ui
