#pragma once

#include "core/json/row.h"

#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLineEdit;
class QListWidget;

namespace Catalog::Ui {

// "¿Qué artículo compraste?": a search over name and brand above the matching products; a tap, or
// Enter when exactly one matches, chooses.
class StockPurchaseProductPicker final : public QWidget
{
    Q_OBJECT
public:
    explicit StockPurchaseProductPicker(Core::Json products, QWidget *parent = nullptr);

    // Shows the picker as a dialog over `context` and yields the chosen product.
    static QCoro::Task<std::optional<Core::Json>> pick(QWidget *context, Core::Json products);

    // Products listed for the search text now, by index into the given list.
    const QList<int> &matches() const { return m_matches; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refill();
    void choose(int productIndex);

    Core::Json m_products;
    QList<int> m_matches;
    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
};

} // namespace Catalog::Ui
