// The sale screen's line edits and whole-cart actions (the rest of SaleScreen is in
// salescreen.cpp).
#include "sale/ui/sale/salescreen.h"

#include "core/clock/clock.h"
#include "core/format/numbers.h"
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/notices.h"
#include "sale/cart/cart.h"
#include "sale/selling/lineedits.h"
#include "sale/selling/promotionpick.h"
#include "sale/ui/sale/salechoicedialog.h"

using namespace Qt::StringLiterals;

namespace Sale {

// Serves the actions of one line of the ticket. `membresia` runs on its own: it makes sure there
// is a customer, finds a membership and writes its id on the line. Discount, quantity and price
// share one dialog with a single field. An action with another name ends without touching the
// cart, and so does an index outside it.
QCoro::Task<> SaleScreen::editCartLine(qsizetype index, QString action)
{
    const Core::Ui::FlowRun flow = m_flows.start();
    QPointer<Cart> cart = m_cart;
    if (!cart || index < 0 || index >= cart->lineCount())
        co_return;
    // A copy, not a reference: it records which line the cashier chose and stays readable however
    // the cart changes during the waits below.
    const CartLine line = cart->line(index);
    // The line is found again after each wait: the agenda or a quotation may have changed the cart.
    const auto sameLine = [cart, line](qsizetype at) {
        return cart && at < cart->lineCount() && cart->line(at).kind == line.kind &&
               cart->line(at).itemId == line.itemId && cart->line(at).note == line.note;
    };

    if (action == u"membresia") {
        if (!m_services.findCoveringMembership)
            co_return;
        std::optional<Core::Json> customer = cart->customer();
        if (!customer) {
            if (!m_services.pickCustomer)
                co_return;
            auto picking = m_services.pickCustomer(this, m_session);
            customer = co_await picking;
            if (!customer || !flow.shown() || !cart)
                co_return;
            // The customer goes into the cart before the search, so a membership is put only on a
            // line of a cart that was given its owner. The cart may be gone after this wait;
            // `sameLine` tests that before the edit.
            auto setting = setCartCustomer(*customer);
            co_await setting;
            if (!flow.shown())
                co_return;
        }
        // The line's quantity is passed as the sessions to cover: a line of 3 asks for a
        // membership good for 3.
        auto finding = m_services.findCoveringMembership(this, Core::text(*customer, "id"),
                                                         line.itemId, line.quantity);
        const std::optional<Core::Json> membership = co_await finding;
        if (!flow.shown())
            co_return;
        if (!membership) {
            Core::Ui::showNotice(
                this, u"El cliente no tiene membresías vigentes que cubran este servicio"_s);
            co_return;
        }
        if (!sameLine(index))
            co_return;
        const QString membershipId = Core::text(*membership, "id");
        cart->editLine(index,
                       [membershipId](CartLine &l) { l.customerMembershipId = membershipId; });
        co_return;
    }

    QString title;
    QString field;
    QString initial;
    if (action == u"descuento") {
        title = u"Descuento para "_s + line.description;
        field = u"Monto"_s;
        initial = decimalText(line.manualDiscount);
    } else if (action == u"cantidad") {
        title = u"Cantidad de "_s + line.description;
        field = line.isWeighed() ? u"Cantidad en "_s + line.unit : u"Cantidad"_s;
        initial = decimalText(line.quantity);
    } else if (action == u"precio") {
        title = u"Precio de "_s + line.description + u" en esta venta"_s;
        field = u"Precio"_s;
        // A price starts with two decimals, so 45 is offered as 45.00; the discount and the
        // quantity go through `decimalText` instead.
        initial = QString::number(line.unitPrice, 'f', 2);
    } else {
        co_return;
    }
    Core::Ui::FormOptions options;
    // The visible label is also the field's key: it marks the field as numeric here and fetches
    // the answer below, so all three uses must share the same string.
    options.numericFields = {field};
    auto asking = Core::Ui::showFormDialog(this, title, {{field, initial}}, options);
    const std::optional<Core::Ui::FormResult> answer = co_await asking;
    if (!answer || !flow.shown() || !sameLine(index))
        co_return;
    const QString typed = answer->value(field);
    if (action == u"descuento") {
        // The text is judged against the line as it is now, not the copy from before the dialog,
        // because its amounts may have changed meanwhile. No value means the line stays as it was.
        const std::optional<double> discount = discountEntry(typed, cart->line(index));
        if (discount)
            cart->editLine(index, [d = *discount](CartLine &l) { l.manualDiscount = d; });
    } else if (action == u"cantidad") {
        if (const std::optional<double> quantity = quantityEntry(typed))
            cart->setLineQuantity(index, *quantity);
    } else {
        // Only `precio` gets here, since other names ended before the dialog. A negative price is
        // told to the cashier, `Set` is written, and any other outcome leaves the line alone
        // silently.
        const PriceEntry entry = priceEntry(typed, cart->line(index));
        if (entry.outcome == PriceEntry::Outcome::Negative)
            Core::Ui::showNotice(this, u"El precio no puede ser negativo"_s);
        else if (entry.outcome == PriceEntry::Outcome::Set)
            cart->editLine(index, [entry](CartLine &l) {
                // Price and discount come from the same entry and are written in one edit, so the
                // cart does not hold the new price with the old discount in between.
                l.unitPrice = entry.unitPrice;
                l.manualDiscount = entry.manualDiscount;
            });
    }
}

// Sells an article from the replacement picker as a `Concept` line. The charge is checked before
// the picker opens and again after it closes, because the wait leaves time for one to begin.
QCoro::Task<> SaleScreen::addReplacementLine()
{
    const Core::Ui::FlowRun flow = m_flows.start();
    if (!m_services.openReplacementPicker || busy())
        co_return;
    std::optional<Core::Json> article;
    try {
        auto picking = m_services.openReplacementPicker(this, m_session);
        article = co_await picking;
    } catch (...) {
        co_return; // the equipment list could not be read: no picker, no line
    }
    if (!article || !flow.shown() || !m_cart)
        co_return;
    if (busy()) { // a charge begun meanwhile, on another screen of this cart
        Core::Ui::showNotice(this, waitForChargeText(u"agregar la reposición"_s));
        co_return;
    }
    CartLine line;
    line.kind = LineKind::Concept;
    line.itemId = Core::text(*article, "id");
    line.description = u"Reposición: "_s + Core::text(*article, "nombre");
    // An article without `precio` enters at 0. The same figure goes into the unit and the list
    // price, so the line starts with no difference between them.
    const double price = article->contains("precio") ? Core::toDouble((*article)["precio"]) : 0;
    line.unitPrice = price;
    line.listPrice = price;
    m_cart->addCartLine(std::move(line));
    focusSearchField();
}

// Uses a flow of its own, so its `running()` can refuse a second quotation without being affected
// by line edits or promotions in progress.
QCoro::Task<> SaleScreen::chargeQuotation()
{
    if (!m_services.pickQuotationToCharge || !m_services.addQuotationToCart || busy() ||
        m_quotationLoad.running())
        co_return;
    // One quotation at a time, from the choice until its lines are in the cart (the ticket
    // follows runningChanged).
    const Core::Ui::FlowRun flow = m_quotationLoad.start();
    const auto addQuotation = m_services.addQuotationToCart;
    auto picking = m_services.pickQuotationToCharge(this, m_session);
    const std::optional<Core::Json> quotation = co_await picking;
    // A charge begun meanwhile is told by the quotation's load, which then adds nothing.
    if (!quotation || !flow.shown())
        co_return;
    auto adding = addQuotation(m_cart, *quotation);
    auto feedback = Core::Ui::runWithFeedback(this, std::move(adding));
    co_await feedback;
    if (flow.shown())
        focusSearchField();
}

QCoro::Task<> SaleScreen::applyPromotionFromList()
{
    const Core::Ui::FlowRun flow = m_flows.start();
    if (!m_cart || m_cart->promotions().empty() || busy())
        co_return;
    // The list is copied because the answer is an index into it: were the cart's promotions
    // replaced while the dialog is open, the index would still name the one the cashier saw.
    const std::vector<PromotionRecord> promotions = m_cart->promotions();
    QList<SaleChoice> entries;
    for (const PromotionRecord &promotion : promotions)
        entries.append({promotion.name(), promotionListSubtitle(promotion)});
    auto choosing = chooseFromList(this, u"Promociones"_s, entries, u"promotionListDialog"_s);
    const std::optional<int> chosen = co_await choosing;
    if (!chosen || !flow.shown() || !m_cart)
        co_return;
    if (busy()) {
        Core::Ui::showNotice(this, waitForChargeText(u"aplicar la promoción"_s));
        co_return;
    }
    const PromotionRecord &promotion = promotions.at(size_t(*chosen));
    // The time and the catalog are read after the choice, so a promotion that expired while the
    // list was open is judged as of now. Of the three outcomes only `AddLines` changes the cart.
    const PromotionPick pick = pickPromotion(promotion, m_clock.now().toLocalTime(), *catalog());
    switch (pick.outcome) {
    case PromotionPick::Outcome::NotValid: {
        auto showing = Core::Ui::showMessageDialog(this, u"Promoción no válida. Ver vigencia"_s,
                                                   promotionNotValidText(promotion));
        co_await showing;
        break;
    }
    case PromotionPick::Outcome::AppliesByItself:
        Core::Ui::showNotice(this, pick.notice);
        break;
    case PromotionPick::Outcome::AddLines:
        m_cart->addCartLines(pick.lines);
        break;
    }
}

// Takes an amount or a percentage for the whole sale. The role is checked here as well as where
// the button is shown, so a call from elsewhere does nothing for other users.
QCoro::Task<> SaleScreen::setSaleDiscount()
{
    const Core::Ui::FlowRun flow = m_flows.start();
    if (!m_cart || !Core::isManagerOrAdmin(*m_session) || busy())
        co_return;
    const QString amountField = u"Monto"_s;
    const QString percentField = u"o porcentaje (%)"_s;
    Core::Ui::FormOptions options;
    options.numericFields = {amountField, percentField};
    auto asking = Core::Ui::showFormDialog(
        this, u"Descuento a toda la venta"_s,
        {{amountField, std::nullopt}, {percentField, std::nullopt}}, options);
    const std::optional<Core::Ui::FormResult> answer = co_await asking;
    if (!answer || !flow.shown() || !m_cart)
        co_return;
    // The subtotal is read after the dialog closes, so the entry is worked out on the lines the
    // cart has then. The recompute follows the new discount, not the other way round.
    m_cart->setSaleDiscount(saleDiscountEntry(answer->value(amountField),
                                              answer->value(percentField), m_cart->cartSubtotal()));
    m_cart->recomputeCart();
}

} // namespace Sale
