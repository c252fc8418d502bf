#include "customers/ui/quotations/cataloglinepicker.h"

#include "core/format/money.h"
#include "core/ui/kit/dialogs/dialoglayer.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "customers/quotations/quotationbackend.h"
#include "customers/quotations/quotationtexts.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

CatalogLinePickerDialog::CatalogLinePickerDialog(Backend::BackendClient &backend,
                                                 Core::SharedBusinessSession session,
                                                 std::shared_ptr<std::optional<Core::Json>> chosen,
                                                 QWidget *parent)
    : QWidget(parent), m_backend(backend), m_session(std::move(session)),
      m_chosen(std::move(chosen))
{
    setObjectName(u"catalogLinePicker"_s);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addWidget(Core::Ui::makeDialogTitle(u"Agregar del catálogo"_s, this));
    auto *area = new QWidget(this);
    area->setFixedSize(420, 420);
    auto *areaColumn = new QVBoxLayout(area);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(area);
    m_search->setObjectName(u"catalogLineSearch"_s);
    m_search->addAction(
        Core::Ui::namedIcon(u"search"_s, Core::Ui::currentScheme().onSurfaceVariant),
        QLineEdit::LeadingPosition);
    areaColumn->addWidget(
        Core::Ui::outlinedFieldDecoration(u"Buscar producto o servicio"_s, m_search));
    m_body = new QStackedWidget(area);
    m_list = new QListWidget(m_body);
    m_list->setObjectName(u"catalogLineList"_s);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    auto *none = new QLabel(u"Sin resultados"_s, m_body);
    none->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_list);
    m_body->addWidget(none);
    areaColumn->addWidget(m_body, 1);
    column->addWidget(area);

    QHBoxLayout *buttons = Core::Ui::makeButtonRow();
    QPushButton *cancel =
        Core::Ui::addDialogButton(buttons, u"Cancelar"_s, u"catalogLineCancel"_s, false, this);
    QPushButton *free = Core::Ui::addDialogButton(buttons, u"No está en el catálogo"_s,
                                                  u"catalogLineFree"_s, false, this);
    free->setIcon(Core::Ui::namedIcon(u"add"_s, Core::Ui::currentScheme().primary));
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, [this] {
        if (Core::Ui::isStillShown(this))
            Core::Ui::closeDialog(this);
    });
    connect(free, &QPushButton::clicked, this, [this] {
        choose(Core::Json{{"tipo", "libre"}, {"nombre", Core::toStd(m_searchText)}});
    });
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { searchCatalogItems(text); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        if (row >= 0 && row < int(m_results.size()))
            choose(m_results[std::size_t(row)]);
    });
    QTimer::singleShot(0, m_search,
                       [search = m_search] { search->setFocus(Qt::OtherFocusReason); });
    redraw();
    searchCatalogItems(QString());
}

QCoro::Task<> CatalogLinePickerDialog::searchCatalogItems(QString text)
{
    QPointer<CatalogLinePickerDialog> self(this);
    m_searchText = text.trimmed();
    const int token = m_latestSearch.issue();
    std::optional<Core::Json> rows;
    try {
        QuotationBackend quotations(m_backend);
        auto searching = quotations.searchCatalogItems(Core::tenantId(*m_session), text);
        rows = co_await searching;
    } catch (const std::exception &) {
        // A failed search leaves the previous results on screen.
    }
    if (!self)
        co_return;
    ++m_finishedSearches;
    // Only the answer for the latest text is shown; older ones arriving late are dropped.
    if (rows && m_latestSearch.isLatest(token) && Core::Ui::isStillShown(this)) {
        m_results = std::move(*rows);
        redraw();
    }
}

void CatalogLinePickerDialog::redraw()
{
    m_list->clear();
    for (const Core::Json &row : m_results) {
        const bool service = Core::text(row, "tipo") == u"servicio"_s;
        QString text =
            Core::text(row, "nombre") + u"   "_s + Core::formatMoney(Core::number(row, "precio"));
        const QString note = catalogNote(row);
        if (!note.isEmpty())
            text += u'\n' + note;
        m_list->addItem(new QListWidgetItem(Core::Ui::namedIcon(service ? u"person"_s : u"search"_s,
                                                                Core::Ui::currentScheme().primary),
                                            text));
    }
    m_body->setCurrentIndex(m_results.empty() ? 1 : 0);
}

void CatalogLinePickerDialog::choose(const Core::Json &row)
{
    if (!Core::Ui::isStillShown(this))
        return;
    *m_chosen = row;
    Core::Ui::closeDialogWith(this, true);
}

QCoro::Task<std::optional<Core::Json>> pickCatalogLine(QWidget *context,
                                                       Backend::BackendClient &backend,
                                                       Core::SharedBusinessSession session)
{
    auto chosen = std::make_shared<std::optional<Core::Json>>();
    auto *content = new CatalogLinePickerDialog(backend, std::move(session), chosen);
    Core::Ui::DialogOptions options;
    options.name = u"catalogLinePickerDialog"_s;
    auto shown = Core::Ui::showDialog(context, content, options);
    const std::optional<QVariant> closed = co_await shown;
    if (!closed)
        co_return std::nullopt;
    co_return *chosen;
}

} // namespace Customers::Ui
