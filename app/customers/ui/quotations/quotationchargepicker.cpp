/*
 * Lets the user pick one quotation to charge from a set read once. The constructor builds three
 * stacked pages, shows the loading one and starts the read. When the read ends,
 * loadChargeableQuotations() keeps its rows and redraws, and a change in the search field redraws
 * again without asking the backend. redraw() filters the kept rows into a second array that clicks
 * and Enter pick from.
 */
#include "customers/ui/quotations/quotationchargepicker.h"

#include "core/format/money.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/page/listrow.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/submitonenter.h"
#include "customers/quotations/quotationlist.h"
#include "customers/quotations/quotationtexts.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

namespace {

// The values are the page positions in the stacked widget, so the insertWidget() calls in the
// constructor must follow this order.
enum Page { Loading, List, Empty };

} // namespace

QuotationChargePicker::QuotationChargePicker(QuotationBackend quotations,
                                             Core::SharedBusinessSession session, QDateTime now,
                                             std::shared_ptr<std::optional<Core::Json>> chosen,
                                             QWidget *parent)
    : SearchPicker({.name = u"quotationChargePicker"_s,
                    .title = u"Cobrar una cotización"_s,
                    .searchHint = u"Folio o cliente"_s,
                    .searchName = u"quotationChargeFilter"_s,
                    .cancelName = u"quotationChargeCancel"_s,
                    .area = QSize(460, 420)},
                   std::move(chosen), parent),
      m_quotations(quotations), m_session(std::move(session)), m_now(std::move(now))
{
    m_body = new QStackedWidget(this);
    auto *busy = new QProgressBar(m_body);
    // A range of 0 to 0 makes Qt draw a busy bar with no percentage.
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
    m_list->setMouseTracking(true);
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(new Core::Ui::ListRowDelegate(m_list));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *empty = new QLabel(u"No hay cotizaciones vigentes con ese dato."_s, m_body);
    empty->setObjectName(u"quotationChargeEmpty"_s);
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    m_body->insertWidget(Loading, busyPage);
    m_body->insertWidget(List, m_list);
    m_body->insertWidget(Empty, empty);
    area()->addWidget(m_body, 1);

    connect(searchField(), &QLineEdit::textChanged, this, [this] { redraw(); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // Items are added in the order of m_listed, so the item's position is also the index of
        // its row. The range check covers an item that is no longer in the list, for which row()
        // gives -1.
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
    // The first redraw shows the loading page, as m_loading starts true. It comes before the read
    // so that a quick answer is drawn last.
    redraw();
    loadChargeableQuotations();
}

QCoro::Task<> QuotationChargePicker::loadChargeableQuotations()
{
    const Core::Ui::FlowRun flow = m_reading.start();
    // Stays empty when the read throws, which keeps a failed read apart from one that answered
    // with an empty array.
    std::optional<Core::Json> rows;
    try {
        QuotationBackend quotations = m_quotations; // copied: the read may end after the picker closed
        auto reading = quotations.loadChargeableQuotations(Core::tenantId(*m_session), m_now);
        rows = co_await reading;
    } catch (const std::exception &) {
        // A failed read shows no message: the list stays empty.
    }
    // Past the wait, members are touched only while the dialog is shown; otherwise the answer is
    // dropped.
    if (!flow.shown())
        co_return;
    if (rows && rows->is_array())
        m_rows = std::move(*rows);
    // Loading ends after a failure too, or the busy bar would run on with nothing to wait for.
    m_loading = false;
    redraw();
}

void QuotationChargePicker::redraw()
{
    // Filters from the full set each time, so deleting a typed character brings rows back. Picks
    // index m_listed, hence it is rebuilt together with the visible items. With rows A, B and C
    // and a filter that lets through A and C, position 1 is C.
    m_listed = Core::Json::array();
    for (const Core::Json &row : m_rows)
        if (matchesChargeFilter(row, searchField()->text()))
            m_listed.push_back(row);
    m_list->clear();
    const QIcon icon =
        Core::Ui::icon(Core::Ui::Icon::RequestQuote, &Core::Ui::ColorScheme::onSurfaceVariant);
    for (const Core::Json &row : m_listed)
        m_list->addItem(Core::Ui::listRowItem(icon,
                                              quotationFolio(qint64(Core::number(row, "folio"))) +
                                                  u" · "_s + Core::text(row, "cliente_nombre"),
                                              u"Vigente hasta "_s + quotationDate(row, "vence_en"),
                                              Core::formatMoney(Core::number(row, "total"))));
    // Loading is tested first: before the answer m_listed is empty as well, and the "no hay
    // cotizaciones" text would show too early.
    m_body->setCurrentIndex(m_loading ? Loading : m_listed.empty() ? Empty : List);
}

QCoro::Task<std::optional<Core::Json>> pickQuotationToCharge(QWidget *context,
                                                             Backend::BackendClient &backend,
                                                             const Core::Clock &clock,
                                                             Core::SharedBusinessSession session)
{
    auto chosen = std::make_shared<std::optional<Core::Json>>();
    // The time is read once here, so the whole read works with the moment the picker was opened.
    auto *content = new QuotationChargePicker(QuotationBackend(backend), std::move(session),
                                              clock.now(), chosen);
    return showSearchPicker(context, content, std::move(chosen), u"quotationChargePickerDialog"_s);
}

} // namespace Customers::Ui
