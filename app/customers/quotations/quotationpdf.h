#pragma once

#include "core/json/row.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

namespace Customers {

class QuotationBackend;

// Loads Manrope (regular and bold) and JetBrains Mono from `folder` once per run. A font that
// cannot be loaded is no failure: its texts use the default font, and the next document tries the
// Manrope pair again while it is missing.
void loadQuotationFonts(const QString &folder = QStringLiteral(":/fonts"));

// The quotation as a US Letter PDF (72 dpi units): the business's header, customer and seller
// boxes, the lines table (its header repeated on every page), the totals, the validity notice, the
// conditions, and "COT-0042 · Página i de N" at the foot of every page. Amounts in the quotation's
// currency.
QByteArray buildQuotationPdf(const Core::Json &header, const Core::Json &detailRows,
                             const QString &businessName);

// The document's file name: "COT-0042.pdf".
QString quotationPdfFileName(const Core::Json &header);

// Hands a finished document to the user: on the desktop a save dialog proposing the file name.
class QuotationPdfSharer
{
public:
    virtual ~QuotationPdfSharer() = default;
    virtual QCoro::Task<> share(QByteArray pdf, QString fileName) = 0;
};

// Reads the stored lines, builds the document from the stored header and shares it. Fails with the
// backend's error when the lines cannot be read.
QCoro::Task<> shareQuotationPdf(QuotationBackend quotations, QuotationPdfSharer &sharer,
                                Core::Json header, QString quotationId, QString businessName);

} // namespace Customers
