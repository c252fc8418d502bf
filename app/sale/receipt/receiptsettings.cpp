/*
 * Reads receipt options from stored JSON and replaces missing or wrongly typed values with
 * defaults. The constructor guarantees that the section is an object, and the getters rely on that
 * when they look up keys.
 */
#include "sale/receipt/receiptsettings.h"

#include "sale/receipt/receiptwire.h"
#include "sale/wire.h"

using namespace Qt::StringLiterals;

namespace Sale {

ReceiptSettings::ReceiptSettings(Core::Json section)
    : m_section(section.is_object() ? std::move(section) : Core::Json::object())
{
}

int ReceiptSettings::receiptRollWidth() const
{
    const auto it = m_section.find(Wire::ancho);
    // Compared as a double, so 58 and 58.0 both match; the type test comes first because reading a
    // text as a number would throw.
    return it != m_section.end() && it->is_number() && it->get<double>() == 58.0 ? 58 : 80;
}

QString ReceiptSettings::receiptHeaderText() const
{
    return Core::maybeText(m_section, Wire::encabezado).value_or(QString()).trimmed();
}

QString ReceiptSettings::receiptBusinessName(const QString &fallback) const
{
    const std::optional<QString> name = Core::maybeText(m_section, Wire::nombre);
    // Trimming only decides whether the name is blank; the name itself is returned with its
    // blanks.
    return name && !name->trimmed().isEmpty() ? *name : fallback;
}

QString ReceiptSettings::receiptFooterText() const
{
    return Core::maybeText(m_section, Wire::pie).value_or(u"¡Gracias por su compra!"_s);
}

bool ReceiptSettings::shown(const char *key) const
{
    // A missing key, or the text "false", still counts as shown.
    const auto it = m_section.find(key);
    return !(it != m_section.end() && it->is_boolean() && !it->get<bool>());
}

bool ReceiptSettings::receiptShowsPayments() const
{
    return shown(Wire::formas_pago);
}

bool ReceiptSettings::receiptShowsCustomer() const
{
    return shown(Wire::cliente);
}

bool ReceiptSettings::receiptShowsDate() const
{
    return shown(Wire::fecha);
}

bool ReceiptSettings::receiptShowsFolio() const
{
    return shown(Wire::folio);
}

bool ReceiptSettings::receiptLargeLetters() const
{
    return Core::maybeText(m_section, Wire::letra) == u"grande"_s;
}

} // namespace Sale
