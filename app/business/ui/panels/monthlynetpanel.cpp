/*
 * Shows twelve month tiles for one year, with controls for the year and the business. Each control
 * goes through changeChoice, which updates the state, redraws at once and starts a read; the feed
 * starts the same read without changing the choice. When a read ends, its result is offered to the
 * state together with the year and business it was asked for, and the panel is redrawn if the
 * state reports a change. The widgets hold no figures of their own to update: redraw derives
 * everything from the state and builds the tiles anew.
 */
#include "business/ui/panels/monthlynetpanel.h"

#include "business/panels/monthnet.h"
#include "business/panels/panelgrid.h"
#include "business/ui/panels/columngridlayout.h"
#include "business/ui/panels/monthnettile.h"
#include "business/ui/reports/wraplayout.h"
#include "business/wire.h"
#include "core/clock/clock.h"
#include "core/errors/translate.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/icons/iconview.h"
#include "core/ui/kit/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Core::Ui::ColorScheme;
using Core::Ui::Icon;

namespace Business::Ui {

namespace {

QToolButton *stepButton(Icon icon, const QString &tip, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setIcon(Core::Ui::icon(icon, &ColorScheme::onSurfaceVariant));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Builds the widgets from top to bottom, then draws, reads and subscribes. The starting year is
// the local year of the injected clock. Managed businesses that don't come as a JSON array are
// replaced by an empty one, so that the size check, the loop and the indexing in redraw all work
// on an array.
MonthlyNetPanel::MonthlyNetPanel(Panels::MoneyPanelsBackend backend, const Core::Clock &clock,
                                 Core::Json managed, QWidget *parent)
    : QFrame(parent), m_backend(std::move(backend)), m_clock(clock),
      m_managed(managed.is_array() ? std::move(managed) : Core::Json::array()),
      m_state(clock.now().toLocalTime().date().year())
{
    setObjectName(u"monthlyNetPanel"_s);
    setProperty("card", true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(8);

    // The title and the year stepper keep to one line; the year's total goes under them when the
    // line is narrow.
    auto *header = new QWidget(this);
    auto *headerLine = new WrapLayout(header, 8);
    auto *stepper = new QWidget(header);
    auto *stepperLine = new QHBoxLayout(stepper);
    stepperLine->setContentsMargins(0, 0, 0, 0);
    stepperLine->setSpacing(6);
    stepperLine->addWidget(new Core::Ui::IconView(
        Core::Ui::icon(Icon::CalendarMonth, &ColorScheme::primary, 22), 22, stepper));
    auto *title = new QLabel(u"Dinero neto por mes"_s, stepper);
    title->setObjectName(u"monthlyNetTitle"_s);
    Core::Ui::setTextRole(title, Core::Ui::TextRole::TitleSmall);
    stepperLine->addWidget(title);
    auto *previous = stepButton(Icon::ChevronLeft, u"Año anterior"_s, u"previousYear"_s, stepper);
    stepperLine->addWidget(previous);
    m_year = new QLabel(stepper);
    m_year->setObjectName(u"monthlyNetYear"_s);
    Core::Ui::setTextRole(m_year, Core::Ui::TextRole::TitleSmall);
    stepperLine->addWidget(m_year);
    m_next = stepButton(Icon::ChevronRight, u"Año siguiente"_s, u"nextYear"_s, stepper);
    stepperLine->addWidget(m_next);
    headerLine->addWidget(stepper);
    m_total = new QLabel(header);
    m_total->setObjectName(u"monthlyNetTotal"_s);
    m_total->setTextFormat(Qt::RichText);
    // Gives the total the height of the stepper, so that the two line up when they share a line.
    m_total->setMinimumHeight(stepper->sizeHint().height());
    headerLine->addWidget(m_total);
    layout->addWidget(header);
    // Both arrows compute the year from the state at the moment of the click, so repeated clicks
    // keep stepping without waiting for an answer.
    connect(previous, &QToolButton::clicked, this,
            [this] { changeChoice(m_state.year() - 1, std::nullopt); });
    connect(m_next, &QToolButton::clicked, this,
            [this] { changeChoice(m_state.year() + 1, std::nullopt); });

    auto *line =
        new QLabel(u"Ingresos menos egresos de cada mes. Verde: ganancia. Rojo: pérdida."_s, this);
    line->setObjectName(u"monthlyNetLegend"_s);
    line->setWordWrap(true);
    Core::Ui::setTextRole(line, Core::Ui::TextRole::BodySmall);
    layout->addWidget(line);

    // With fewer than two businesses there is nothing to choose between, so no chips are made and
    // m_chips stays empty.
    if (m_managed.size() >= 2) {
        auto *chips = new QWidget(this);
        auto *chipLine = new WrapLayout(chips, 8);
        auto addChip = [&](const QString &text, const QString &name, std::function<void()> pick) {
            auto *chip = new QPushButton(text, chips);
            chip->setObjectName(name);
            chip->setCheckable(true);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setAutoDefault(false);
            // Tapping the chip already chosen reads its figures again.
            connect(chip, &QPushButton::clicked, this, std::move(pick));
            chipLine->addWidget(chip);
            m_chips.append(chip);
        };
        // Must be added first: redraw takes chip 0 as "all" and chip i as row i - 1 of m_managed.
        addChip(u"Todos"_s, u"netChipAll"_s,
                [this] { changeChoice(std::nullopt, std::nullopt, true); });
        int index = 0;
        for (const Core::Json &row : m_managed) {
            // Copied into the click handler, which outlives this loop.
            const QString id = Core::text(row, "tenant_id");
            addChip(Core::text(row, "nombre"), u"netChip%1"_s.arg(index++),
                    [this, id] { changeChoice(std::nullopt, id); });
        }
        layout->addWidget(chips);
    }

    m_error = new QLabel(this);
    m_error->setObjectName(u"monthlyNetError"_s);
    m_error->setWordWrap(true);
    Core::Ui::setTextTone(m_error, Core::Ui::TextTone::Error);
    layout->addWidget(m_error);

    m_months = new QWidget(this);
    m_months->setObjectName(u"monthlyNetGrid"_s);
    m_grid = new ColumnGridLayout(&Panels::PanelGrid::monthColumns, m_months);
    layout->addWidget(m_months);

    // The total carries its colour inside its HTML, so a change of scheme has to write the text
    // again.
    Core::Ui::followScheme(this, [this] { updateTotal(); });
    // Draws before the first read so that the year, the chips and the tiles are there while the
    // answer is awaited. It needs m_grid, m_error and the other widgets above to exist.
    redraw();
    loadMonthlyNet();
    m_feed = std::make_unique<Panels::MoneyPanelFeed>(m_backend.client(), clock,
                                                      QString::fromLatin1(Wire::monthlyNetChannel),
                                                      [this] { loadMonthlyNet(); });
}

MonthlyNetPanel::~MonthlyNetPanel() = default;

QDate MonthlyNetPanel::today() const
{
    return m_clock.now().toLocalTime().date();
}

QList<MonthNetTile *> MonthlyNetPanel::tiles() const
{
    // Limited to direct children of the grid widget, which is the parent redraw gives to each
    // tile.
    return m_months->findChildren<MonthNetTile *>(Qt::FindDirectChildrenOnly);
}

void MonthlyNetPanel::changeChoice(std::optional<int> year, std::optional<QString> business,
                                   bool all)
{
    // The state changes first because both calls below read the year and business from it.
    // Redrawing before the read shows the new choice without waiting for the backend.
    m_state.choose(year, std::move(business), all);
    redraw();
    loadMonthlyNet();
}

// Reads the figures for the current choice and hands the outcome to the state. A failure of the
// backend call ends up as a translated message in the state and isn't thrown on to the caller.
QCoro::Task<> MonthlyNetPanel::loadMonthlyNet()
{
    // Taken before the wait, since the user may pick another year or business in the meantime. The
    // state then gets the choice that was asked for, not the one on screen when the answer
    // arrives.
    const int year = m_state.year();
    const std::optional<QString> business = m_state.selected();
    const Core::Ui::FlowRun flow = m_loads.start();
    std::optional<Core::Json> rows;
    QString failure;
    try {
        auto loading = m_backend.loadMonthlyNet(year, business);
        rows = co_await loading;
    } catch (const std::exception &error) {
        failure = Core::translateBackendError(error);
    }
    // Has to come before any member is touched after the wait; when the flow is no longer shown,
    // the result is dropped.
    if (!flow.shown())
        co_return;
    // Empty rows mean that the read threw, and then failure holds the message. An answer without
    // months is still an answer and goes to accept.
    const bool changed = rows ? m_state.accept(year, business, std::move(*rows))
                              : m_state.fail(year, business, failure);
    if (changed)
        redraw();
}

void MonthlyNetPanel::updateTotal()
{
    // Without rows there is no sum to show, and a zero would read as a real result.
    if (!m_state.rows()) {
        m_total->hide();
        return;
    }
    const double total = m_state.yearTotal();
    const bool dark = Core::Ui::currentScheme().dark;
    // A total of exactly 0 takes the profit colour.
    const QColor colour =
        total < 0 ? MonthNetTile::lossColour(dark) : MonthNetTile::profitColour(dark);
    // The label renders rich text, so the amount is escaped before it goes into the markup.
    m_total->setText(u"Total del año <b><span style=\"color:%1\">%2</span></b>"_s.arg(
        colour.name(), Panels::MonthNet::signedMoney(total).toHtmlEscaped()));
    m_total->show();
}

// Brings each control in line with the state and replaces all tiles. It can be called at any time
// after the constructor has built the widgets, and it starts no read itself.
void MonthlyNetPanel::redraw()
{
    const QDate now = today();
    m_year->setText(QString::number(m_state.year()));
    m_next->setEnabled(m_state.canStepForward(now));
    updateTotal();
    for (int i = 0; i < m_chips.size(); ++i) {
        // Chip 0 is chosen when no business is selected. For the others the row is one behind the
        // chip: chip 2 compares the selection with the tenant_id of m_managed[1].
        const bool chosen =
            i == 0 ? !m_state.selected()
                   : m_state.selected() == Core::text(m_managed[size_t(i - 1)], "tenant_id");
        // A click toggles a checkable button, so clicking the chosen chip would leave it
        // unchecked; this sets it back. setChecked doesn't emit clicked, so no further read
        // starts.
        m_chips[i]->setChecked(chosen);
        Core::Ui::setButtonKind(m_chips[i], chosen ? Core::Ui::ButtonKind::Tonal
                                                   : Core::Ui::ButtonKind::Outlined);
    }
    // The error takes the place of the grid when there are no rows to show. If a read fails while
    // rows are held, the tiles stay and the message isn't displayed.
    const bool failed = m_state.error() && !m_state.rows();
    m_error->setText(failed ? *m_state.error() : QString());
    m_error->setVisible(failed);
    m_months->setVisible(!failed);

    // Deleting a layout item doesn't delete its widget, so the tile goes first, while the item can
    // still name it.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A tile gets its figures in its constructor and has no setter, so each redraw makes twelve
    // new ones, January to December.
    for (int month = 1; month <= 12; ++month) {
        const Panels::MonthlyNetState::Month m = m_state.month(month, now);
        auto *tile = new MonthNetTile(Panels::MonthNet::monthName(month), m.row, m.loading,
                                      m.future, m.current, m_months);
        m_grid->addWidget(tile);
    }
}

} // namespace Business::Ui
