#pragma once

#include "core/json/row.h"

#include <QString>

namespace Business {

// What the receipt settings dialog edits: its three texts and six settings, read from the stored
// `ticket` (absent or not an object reads as empty) by the receipt's own rules.
struct ReceiptSettingsForm
{
    QString name;
    QString header;
    QString footer;
    int rollWidth = 80; // 58 or 80
    bool largeLetters = false;
    bool showFolio = true;
    bool showDate = true;
    bool showCustomer = true;
    bool showPayments = true;
};

ReceiptSettingsForm receiptSettingsForm(const QString &businessName,
                                        const Core::Json &storedTicket);

// The new `ticket`: exactly the nine keys, texts trimmed; nothing else of the stored one.
Core::Json receiptSettingsResult(const ReceiptSettingsForm &form);

} // namespace Business
