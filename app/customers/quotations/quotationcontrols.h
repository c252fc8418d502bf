#pragma once

#include "core/session/businesssession.h"
#include "customers/quotations/quotationform.h"

#include <QDateTime>

namespace Customers {

// Which of the quotation editor's controls are shown and usable for a form, its user's role and the
// time.
struct QuotationControls
{
    bool readOnly = false;
    bool pdfShown = false, pdfEnabled = false;
    bool chargeShown = false;     // "Cobrar" in the title bar
    bool reactivateShown = false; // "Reactivar"
    bool deleteShown = false;     // "Borrar cotización"
    bool editShown =
        false; // the customer search, "Elegir fecha", "Concepto libre", "Del catálogo", "Quitar"
    bool saveShown = false, saveEnabled = false; // "Guardar y descargar PDF · Total …"
    bool chargeBottomShown = false;              // "Cobrar · …" for a user who cannot manage
};

// A stored quotation whose load failed holds an id but no stored row: it stays read-only, so an
// empty form is never saved over it.
QuotationControls quotationControls(const QuotationForm &form, const Core::BusinessSession &session,
                                    const QDateTime &now);

} // namespace Customers
