#include "catalog/ui/stock/stockpurchaseproductpicker.h"

#include "catalog/stock/stockmovement.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/widgets/searchicon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

StockPurchaseProductPicker::StockPurchaseProductPicker(Core::Json products, QWidget *parent)
    : QWidget(parent), m_products(std::move(products))
{
    setObjectName(u"stockPurchaseProductPicker"_s);
    setFixedSize(420, 420);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Core::Ui::makeDialogTitle(u"¿Qué artículo compraste?"_s, this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"pickerSearch"_s);
    m_search->setPlaceholderText(u"Buscar en el catálogo"_s);
    Core::Ui::addSearchIcon(m_search);
    layout->addWidget(m_search);
    m_list = new QListWidget(this);
    m_list->setObjectName(u"pickerList"_s);
    layout->addWidget(m_list, 1);
    QHBoxLayout *buttons = Core::Ui::makeButtonRow();
    QPushButton *cancel =
        Core::Ui::addDialogButton(buttons, u"Cancelar"_s, u"pickerCancel"_s, false, this);
    layout->addLayout(buttons);

    connect(m_search, &QLineEdit::textChanged, this, [this] { refill(); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // Return does nothing with no match or with several, since it would not be clear which
        // product is meant.
        if (m_matches.size() == 1)
            choose(m_matches.first());
    });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choose(item->data(Qt::UserRole).toInt()); });
    connect(cancel, &QPushButton::clicked, this, [this] { Core::Ui::closeDialog(this); });
    // Fills the list for the first time, as no textChanged has fired yet.
    refill();
}

void StockPurchaseProductPicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus is set one event loop turn later, once the show has been handled. The search field is
    // the timer's context object, so the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, m_search, [search = m_search] { search->setFocus(); });
}

void StockPurchaseProductPicker::refill()
{
    // Both are cleared and filled together, so position n in m_matches stays the product of row n.
    m_matches.clear();
    m_list->clear();
    for (int i = 0; i < int(m_products.size()); ++i) {
        const Core::Json &product = m_products[size_t(i)];
        if (!productMatchesSearch(product, m_search->text()))
            continue;
        m_matches << i;
        QString text = Core::text(product, "nombre");
        const Core::Json attrs =
            product.contains("atributos") ? product["atributos"] : Core::Json();
        if (const QString brand = Core::text(attrs, "marca"); !brand.isEmpty())
            text += u'\n' + brand;
        auto *item = new QListWidgetItem(text, m_list);
        // The row number would not do here: if products 1 and 4 match, they sit in rows 0 and 1,
        // and the second row must still yield 4.
        item->setData(Qt::UserRole, i);
    }
}

void StockPurchaseProductPicker::choose(int productIndex)
{
    Core::Ui::closeDialogWith(this, productIndex);
}

QCoro::Task<std::optional<Core::Json>> StockPurchaseProductPicker::pick(QWidget *context,
                                                                        Core::Json products)
{
    // The picker gets its own copy; the coroutine keeps `products` to look up the index after the
    // dialog has closed.
    auto *picker = new StockPurchaseProductPicker(products);
    Core::Ui::DialogOptions options;
    options.name = u"stockPurchaseProductPickerDialog"_s;
    const std::optional<QVariant> chosen = co_await Core::Ui::showDialog(context, picker, options);
    if (!chosen)
        co_return std::nullopt;
    const int index = chosen->toInt();
    // Guards the lookup below, where the conversion to size_t would turn a negative index into a
    // huge one.
    if (index < 0 || index >= int(products.size()))
        co_return std::nullopt;
    co_return products[size_t(index)];
}

} // namespace Catalog::Ui
