#pragma once

#include "core/json/row.h"

#include <QString>

namespace Sale {

// A read-only view over the `ticket` section of the business configuration: what the receipt shows.
// The settings dialog fills its working copy with the same getters, so the preview and the printed
// receipt read every key by the same rules. Anything that is not an object reads as empty.
class ReceiptSettings
{
public:
    explicit ReceiptSettings(Core::Json section = Core::Json::object());

    const Core::Json &section() const { return m_section; }

    // 58 only when `ancho` is the number 58; the text "58" or anything else gives 80.
    int receiptRollWidth() const;
    // `encabezado` without surrounding blanks; "" when absent.
    QString receiptHeaderText() const;
    // `nombre` as stored unless it is absent or blank, then `fallback`.
    QString receiptBusinessName(const QString &fallback) const;
    // `pie` as stored ("" prints no footer), or the standard thanks when absent.
    QString receiptFooterText() const;
    // Each is off only when its key holds the boolean false.
    bool receiptShowsPayments() const;
    bool receiptShowsCustomer() const;
    bool receiptShowsDate() const;
    bool receiptShowsFolio() const;
    // `letra` is "grande".
    bool receiptLargeLetters() const;

private:
    bool shown(const char *key) const;

    Core::Json m_section;
};

} // namespace Sale
