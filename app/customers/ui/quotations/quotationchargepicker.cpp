#include "customers/ui/quotations/quotationchargepicker.h"

#include "core/format/money.h"
#include "core/ui/kit/dialogs/dialoglayer.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "core/ui/kit/widgets/submitonenter.h"
#include "customers/quotations/quotationbackend.h"
#include "customers/quotations/quotationlist.h"
#include "customers/quotations/quotationtexts.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

namespace {

enum Page { Loading, List, Empty };

} // namespace

QuotationChargePicker::QuotationChargePicker(Backend::BackendClient &backend,
                                             Core::SharedBusinessSession session, QDateTime now,
                                             std::shared_ptr<std::optional<Core::Json>> chosen,
                                             QWidget *parent)
    : QWidget(parent), m_backend(backend), m_session(std::move(session)), m_now(std::move(now)),
      m_chosen(std::move(chosen))
{
    setObjectName(u"quotationChargePicker"_s);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addWidget(Core::Ui::makeDialogTitle(u"Cobrar una cotización"_s, this));

    auto *area = new QWidget(this);
    area->setFixedSize(460, 420);
    auto *areaColumn = new QVBoxLayout(area);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    areaColumn->setSpacing(8);
    m_filter = new QLineEdit(area);
    m_filter->setObjectName(u"quotationChargeFilter"_s);
    QAction *searchIcon = m_filter->addAction(QIcon(), QLineEdit::LeadingPosition);
    areaColumn->addWidget(Core::Ui::outlinedFieldDecoration(u"Folio o cliente"_s, m_filter));

    m_body = new QStackedWidget(area);
    auto *busy = new QProgressBar(m_body);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(160);
    auto *busyPage = new QWidget(m_body);
    auto *busyLayout = new QVBoxLayout(busyPage);
    busyLayout->addWidget(busy, 0, Qt::AlignCenter);
    m_list = new QListWidget(m_body);
    m_list->setObjectName(u"quotationChargeList"_s);
    m_list->setFocusPolicy(Qt::NoFocus); // typing stays in the filter
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(24, 24));
    auto *empty = new QLabel(u"No hay cotizaciones vigentes con ese dato."_s, m_body);
    empty->setObjectName(u"quotationChargeEmpty"_s);
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    m_body->insertWidget(Loading, busyPage);
    m_body->insertWidget(List, m_list);
    m_body->insertWidget(Empty, empty);
    areaColumn->addWidget(m_body, 1);
    column->addWidget(area);

    QHBoxLayout *buttons = Core::Ui::makeButtonRow();
    QPushButton *cancel =
        Core::Ui::addDialogButton(buttons, u"Cancelar"_s, u"quotationChargeCancel"_s, false, this);
    cancel->setFocusPolicy(Qt::NoFocus);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, [this] {
        if (Core::Ui::isStillShown(this))
            Core::Ui::closeDialog(this);
    });
    connect(m_filter, &QLineEdit::textChanged, this, [this] { redraw(); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        if (row >= 0 && row < int(m_listed.size()))
            choose(m_listed[std::size_t(row)]);
    });
    // Enter anywhere takes the first listed row; with none listed it does nothing.
    Core::Ui::submitOnEnter(
        [this] {
            if (!m_listed.empty())
                choose(m_listed[0]);
        },
        this, false);
    const auto restyle = [searchIcon] {
        searchIcon->setIcon(
            Core::Ui::namedIcon(u"search"_s, Core::Ui::currentScheme().onSurfaceVariant));
    };
    connect(Core::Ui::themeNotifier(), &Core::Ui::ThemeNotifier::schemeChanged, this, restyle);
    restyle();
    QTimer::singleShot(0, m_filter,
                       [filter = m_filter] { filter->setFocus(Qt::OtherFocusReason); });
    redraw();
    loadChargeableQuotations();
}

QCoro::Task<> QuotationChargePicker::loadChargeableQuotations()
{
    QPointer<QuotationChargePicker> self(this);
    std::optional<Core::Json> rows;
    try {
        QuotationBackend quotations(m_backend);
        auto reading = quotations.loadChargeableQuotations(Core::tenantId(*m_session), m_now);
        rows = co_await reading;
    } catch (const std::exception &) {
        // A failed read shows no message: the list stays empty.
    }
    if (!self || !Core::Ui::isStillShown(this))
        co_return;
    if (rows && rows->is_array())
        m_rows = std::move(*rows);
    m_loading = false;
    redraw();
}

void QuotationChargePicker::redraw()
{
    m_listed = Core::Json::array();
    for (const Core::Json &row : m_rows)
        if (matchesChargeFilter(row, m_filter->text()))
            m_listed.push_back(row);
    m_list->clear();
    const QIcon icon = Core::Ui::namedIcon(u"request_quote"_s, Core::Ui::currentScheme().primary);
    for (const Core::Json &row : m_listed) {
        const QString title = quotationFolio(qint64(Core::number(row, "folio"))) + u" · "_s +
                              Core::text(row, "cliente_nombre");
        auto *item = new QListWidgetItem(
            icon, title + u"   "_s + Core::formatMoney(Core::number(row, "total")) + u'\n' +
                      u"Vigente hasta "_s + quotationDate(row, "vence_en"));
        m_list->addItem(item);
    }
    m_body->setCurrentIndex(m_loading ? Loading : m_listed.empty() ? Empty : List);
}

void QuotationChargePicker::choose(const Core::Json &row)
{
    // A second pick (a double tap) must not close the dialog that lies under the picker.
    if (!Core::Ui::isStillShown(this))
        return;
    *m_chosen = row;
    Core::Ui::closeDialogWith(this, true);
}

QCoro::Task<std::optional<Core::Json>> pickQuotationToCharge(QWidget *context,
                                                             Backend::BackendClient &backend,
                                                             Core::SharedBusinessSession session)
{
    auto chosen = std::make_shared<std::optional<Core::Json>>();
    auto *content = new QuotationChargePicker(backend, std::move(session),
                                              QDateTime::currentDateTimeUtc(), chosen);
    Core::Ui::DialogOptions options;
    options.name = u"quotationChargePickerDialog"_s;
    auto shown = Core::Ui::showDialog(context, content, options);
    const std::optional<QVariant> closed = co_await shown;
    if (!closed)
        co_return std::nullopt;
    co_return *chosen;
}

} // namespace Customers::Ui
