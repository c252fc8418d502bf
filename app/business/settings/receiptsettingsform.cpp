/*
 * Converts between the stored `ticket` object and the plain values a dialog can edit. Reading goes
 * through Sale::ReceiptSettings, while writing builds a new object from the form alone, so the
 * result depends on nothing that was stored before.
 */
#include "business/settings/receiptsettingsform.h"

#include "sale/receipt/receiptsettings.h"

namespace Business {

ReceiptSettingsForm receiptSettingsForm(const QString &businessName, const Core::Json &storedTicket)
{
    // A null, text or list is swapped for an empty object here, so ReceiptSettings is only ever
    // built from an object.
    const Sale::ReceiptSettings settings(storedTicket.is_object() ? storedTicket
                                                                  : Core::Json::object());
    ReceiptSettingsForm form;
    form.name = settings.receiptBusinessName(businessName);
    form.header = settings.receiptHeaderText();
    form.footer = settings.receiptFooterText();
    form.rollWidth = settings.receiptRollWidth();
    form.largeLetters = settings.receiptLargeLetters();
    form.showFolio = settings.receiptShowsFolio();
    form.showDate = settings.receiptShowsDate();
    form.showCustomer = settings.receiptShowsCustomer();
    form.showPayments = settings.receiptShowsPayments();
    return form;
}

Core::Json receiptSettingsResult(const ReceiptSettingsForm &form)
{
    Core::Json ticket = Core::Json::object();
    // Any width other than 58 is stored as 80: 58 stays 58, while 0 or 72 becomes 80.
    ticket["ancho"] = form.rollWidth == 58 ? 58 : 80;
    ticket["letra"] = form.largeLetters ? "grande" : "normal";
    ticket["folio"] = form.showFolio;
    ticket["fecha"] = form.showDate;
    ticket["cliente"] = form.showCustomer;
    ticket["formas_pago"] = form.showPayments;
    ticket["nombre"] = Core::toStd(form.name.trimmed());
    ticket["encabezado"] = Core::toStd(form.header.trimmed());
    ticket["pie"] = Core::toStd(form.footer.trimmed());
    return ticket;
}

} // namespace Business
