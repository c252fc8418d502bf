/*
 * Lists catalog rows that match the typed text and lets the user pick one of them, or a free
 * concept named after that text. A change in the search field starts a search through the base
 * frame, which hands accepted rows to showFound(); that stores them and redraws the list. The list
 * and the stored rows share one order, so a clicked position leads straight back to its row. The
 * pick leaves through the `chosen` pointer that pickCatalogLine() shares between the dialog and
 * its caller.
 */
#include "customers/ui/quotations/cataloglinepicker.h"

#include "core/format/money.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/page/listrow.h"
#include "core/ui/kit/theme/theme.h"
#include "customers/quotations/quotationtexts.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

CatalogLinePickerDialog::CatalogLinePickerDialog(QuotationBackend quotations,
                                                 Core::SharedBusinessSession session,
                                                 std::shared_ptr<std::optional<Core::Json>> chosen,
                                                 QWidget *parent)
    : SearchPicker({.name = u"catalogLinePicker"_s,
                    .title = u"Agregar del catálogo"_s,
                    .searchHint = u"Buscar producto o servicio"_s,
                    .searchName = u"catalogLineSearch"_s,
                    .cancelName = u"catalogLineCancel"_s,
                    .area = QSize(420, 420)},
                   std::move(chosen), parent),
      m_quotations(quotations), m_session(std::move(session))
{
    m_body = new QStackedWidget(this);
    m_list = new QListWidget(m_body);
    m_list->setObjectName(u"catalogLineList"_s);
    // Without focus the list takes clicks while the keyboard stays in the search field.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(new Core::Ui::ListRowDelegate(m_list));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *none = new QLabel(u"Sin resultados"_s, m_body);
    none->setAlignment(Qt::AlignCenter);
    // The order of these two calls fixes the page numbers redraw() uses: 0 is the list, 1 is "Sin
    // resultados".
    m_body->addWidget(m_list);
    m_body->addWidget(none);
    area()->addWidget(m_body, 1);
    QPushButton *free = addButton(u"No está en el catálogo"_s, u"catalogLineFree"_s);

    connect(free, &QPushButton::clicked, this, [this] {
        // The row is shaped like a catalog row but with the `tipo` "libre", by which the quotation
        // editor tells it from a stored product or service.
        choose(Core::Json{{"tipo", "libre"}, {"nombre", Core::toStd(m_searchText)}});
    });
    connect(searchField(), &QLineEdit::textChanged, this,
            [this](const QString &text) { searchCatalogItems(text); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        if (row >= 0 && row < int(m_results.size()))
            choose(m_results[std::size_t(row)]);
    });
    free->setIcon(Core::Ui::icon(Core::Ui::Icon::Add, &Core::Ui::ColorScheme::primary));
    redraw();
    searchCatalogItems(QString());
}

QCoro::Task<> CatalogLinePickerDialog::searchCatalogItems(QString text)
{
    // The trimmed text must be taken before `text` is moved into the search. " corte " names a
    // free concept "corte", while the backend gets the text as typed.
    m_searchText = text.trimmed();
    return runSearch(m_quotations.searchCatalogItems(Core::tenantId(*m_session), std::move(text)));
}

void CatalogLinePickerDialog::showFound(Core::Json rows)
{
    m_results = std::move(rows);
    redraw();
}

void CatalogLinePickerDialog::redraw()
{
    m_list->clear();
    const QIcon service =
        Core::Ui::icon(Core::Ui::Icon::Scissors, &Core::Ui::ColorScheme::onSurfaceVariant);
    const QIcon product =
        Core::Ui::icon(Core::Ui::Icon::Box, &Core::Ui::ColorScheme::onSurfaceVariant);
    for (const Core::Json &row : m_results)
        m_list->addItem(Core::Ui::listRowItem(
            Core::text(row, "tipo") == u"servicio"_s ? service : product, Core::text(row, "nombre"),
            catalogNote(row), Core::formatMoney(Core::number(row, "precio"))));
    // With no rows, as before the first answer, the label page covers the empty list.
    m_body->setCurrentIndex(m_results.empty() ? 1 : 0);
}

QCoro::Task<std::optional<Core::Json>>
pickCatalogLine(QWidget *context, QuotationBackend quotations, Core::SharedBusinessSession session)
{
    // The dialog gets a copy of the pointer and showSearchPicker() the original, so both see the
    // same slot; the move must come after the copy.
    auto chosen = std::make_shared<std::optional<Core::Json>>();
    auto *content = new CatalogLinePickerDialog(quotations, std::move(session), chosen);
    return showSearchPicker(context, content, std::move(chosen), u"catalogLinePickerDialog"_s);
}

} // namespace Customers::Ui
