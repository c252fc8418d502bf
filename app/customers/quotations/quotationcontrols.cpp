/*
 * Works out every flag from the same few conditions, so the flags fit together: charging and
 * reactivating, for instance, are never offered at once.
 */
#include "customers/quotations/quotationcontrols.h"

namespace Customers {

QuotationControls quotationControls(const QuotationForm &form, const Core::BusinessSession &session,
                                    const QDateTime &now)
{
    const bool stored = form.storedRow.has_value();
    const bool lostLoad = form.quotationId && !stored && !form.loading;
    const bool manage = canManageQuotations(session);
    const bool expired = isQuotationExpired(form, now);
    const bool charged = isQuotationCharged(form);
    QuotationControls c;
    c.readOnly = isQuotationReadOnly(form, session, now) || lostLoad;
    // A stored quotation keeps its PDF when read-only, while a failed load offers none.
    c.pdfShown = stored || !c.readOnly;
    c.pdfEnabled = !form.loading && !form.saving;
    c.chargeShown = stored && manage && !expired && !charged;
    c.reactivateShown = stored && manage && expired && !charged;
    c.deleteShown = stored && manage;
    c.editShown = !c.readOnly;
    c.saveShown = !form.loading && !c.readOnly;
    c.saveEnabled = !form.saving;
    // For a stored, unexpired and uncharged quotation, readOnly means that the user cannot manage,
    // so this never appears beside chargeShown.
    c.chargeBottomShown = !form.loading && c.readOnly && stored && !expired && !charged;
    return c;
}

} // namespace Customers
