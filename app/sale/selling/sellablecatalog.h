#pragma once

#include "core/json/row.h"
#include "sale/cart/cartline.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Sale {

// One item the register can sell: the fields of its catalog row that the grid, the filter, the scan
// and a new cart line read, decoded once (the row itself is not kept: 100,000 of them weigh).
struct SellableRow
{
    LineKind kind = LineKind::Product;
    QString id;
    QString name;
    QString barcode; // `codigo_barras` as text; empty when absent
    QString sku;     // `sku` as text; empty when absent
    QString unit;    // `unidad`, "pieza" when absent
    double price = 0;
    std::optional<QString> category;
    bool showsStock = false; // products whose `inventariable` is true
    double stock = 0;        // `existencia` of this branch's first stock row
    QStringList options;     // `atributos.opciones`
    QString size;            // `atributos.tamano` as text
    bool priceEditable = false;
};

// The sellable rows in display order (products, services, memberships) with the code look-ups the
// scan needs. Built off the UI thread when a load ends, then shared read-only.
class SellableCatalog
{
public:
    SellableCatalog() = default;
    SellableCatalog(const Core::Json &products, const Core::Json &services,
                    const Core::Json &memberships);
    // The same with the product rows read where another holder keeps them (during the call).
    SellableCatalog(const std::vector<const Core::Json *> &products, const Core::Json &services,
                    const Core::Json &memberships);

    const std::vector<SellableRow> &rows() const { return m_rows; }
    qsizetype size() const { return qsizetype(m_rows.size()); }
    const SellableRow &at(qsizetype index) const { return m_rows[size_t(index)]; }

    // The first row whose `codigo_barras` or `sku` equals `code` exactly; -1 when none.
    int firstWithCode(const QString &code) const;
    // The first product whose code or sku, without its leading zeros, equals `strippedCode`
    // (never an empty one); -1 when none.
    int firstProductWithStrippedCode(const QString &strippedCode) const;
    // The first row whose `id` is `id`; -1 when none.
    int firstWithId(const QString &id) const;
    // Calls `visit` with each row whose lower-case name contains `needle` (lower case, not empty),
    // in display order, until it returns false. One search over all names joined, not one per
    // row.
    void forEachNameContaining(const QString &needle, const std::function<bool(int)> &visit) const;
    // Whether any row's `codigo_barras` or `sku` equals `code`.
    bool hasCode(const QString &code) const { return firstWithCode(code) >= 0; }

private:
    static SellableRow decode(const Core::Json &row, LineKind kind);

    std::vector<SellableRow> m_rows;
    // Every row's lower-case name, each followed by a character no search may hold, and where each
    // one begins.
    QString m_names;
    std::vector<qsizetype> m_nameStarts;
    QHash<QString, int> m_byBarcode;
    QHash<QString, int> m_bySku;
    QHash<QString, int> m_byStrippedCode;
    QHash<QString, int> m_byId;
};

using SharedSellableCatalog = std::shared_ptr<const SellableCatalog>;

// The text without its leading zeros ("001234" gives "1234", "000" gives "").
QString withoutLeadingZeros(const QString &code);

// A number with at least one digit after the point: 5 gives "5.0", 2.5 gives "2.5".
QString decimalText(double value);

} // namespace Sale
