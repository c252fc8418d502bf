/*
 * Draws the sales report of a business for a chosen period and exports it as a workbook or as a
 * printed PDF. A period change runs through setReportPeriod, which marks the held report stale,
 * redraws the page as a progress bar and starts a load; when the newest load ends, its report goes
 * into m_report and the page is drawn again. The content is thrown away and rebuilt from m_report,
 * m_period, m_byHour and the current width instead of being updated in place. The slow steps are
 * coroutines that may outlive the screen, so after a co_await they test their flow before touching
 * a member. An export works on copies taken at the press and has to be counted with the backend
 * before a file is made.
 */
#include "business/ui/reports/reportsscreen.h"

#include "business/reports/reportpdf.h"
#include "business/reports/reporttexts.h"
#include "business/reports/reportworkbook.h"
#include "business/ui/reports/reportbarrow.h"
#include "business/ui/reports/wraplayout.h"
#include "core/clock/clock.h"
#include "core/errors/translate.h"
#include "core/format/money.h"
#include "core/format/numbers.h"
#include "core/ui/kit/dialogs/datepicker.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/colorscheme.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/platform/filedialogs.h"
#include "core/ui/platform/platformservices.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using Business::Reports::Json;

namespace Business::Ui {

namespace {

// Days back from today, so 6 pairs with the text for 7 days. The values also form the buttons'
// object names and are compared with m_period.preset in rebuild, and the index must match
// kPresetTexts and m_presets.
constexpr int kPresets[3] = {0, 6, 29};
const char16_t *const kPresetTexts[3] = {u"Hoy", u"7 días", u"30 días"};
// Index 0 is January, while QDate counts months from 1, hence the m + 1 where these are used.
const char16_t *const kMonths[12] = {u"Enero",      u"Febrero", u"Marzo",     u"Abril",
                                     u"Mayo",       u"Junio",   u"Julio",     u"Agosto",
                                     u"Septiembre", u"Octubre", u"Noviembre", u"Diciembre"};

double number(const Json &doc, const char *key)
{
    return Core::toDouble(doc.is_object() ? doc.value(key, Json()) : Json());
}

// Strings are taken as they are; numbers and a missing key (a null Json) go through valueText, so
// a count can be shown without converting it to double first.
QString textOf(const Json &doc, const char *key)
{
    const Json value = doc.is_object() ? doc.value(key, Json()) : Json();
    return value.is_string() ? Core::fromStd(value.get<std::string>()) : Reports::valueText(value);
}

// Returns a reference into doc, so doc must outlive the loop that walks the result. The fallback
// is static for the same reason: a local array would be gone on return. The contains test comes
// before doc[key] because indexing a const Json with a missing key is undefined behaviour.
const Json &arrayOf(const Json &doc, const char *key)
{
    static const Json empty = Json::array();
    return doc.is_object() && doc.contains(key) && doc[key].is_array() ? doc[key] : empty;
}

QLabel *label(const QString &text, Core::Ui::TextRole role, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    Core::Ui::setTextRole(l, role);
    return l;
}

QWidget *sectionTitle(const QString &text, QWidget *parent)
{
    auto *l = label(text, Core::Ui::TextRole::Title, parent);
    l->setContentsMargins(0, 16, 0, 4);
    return l;
}

// A compact list row: an optional icon, the title with an optional note under it, the value at the
// end.
QWidget *listRow(std::optional<Core::Ui::Icon> icon, Core::Ui::ColorRole iconColor,
                 const QString &title, const QString &note, const QString &value, QWidget *parent)
{
    // The texts column has stretch 1 and the value none, so the title and note take the free width
    // and wrap while the amount stays at the right edge. An empty note or value adds no widget at
    // all.
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(12);
    if (icon) {
        auto *i = new QLabel(row);
        i->setPixmap(Core::Ui::icon(*icon, iconColor, 20).pixmap(20, 20));
        h->addWidget(i, 0, Qt::AlignTop);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(label(title, Core::Ui::TextRole::Body, row));
    if (!note.isEmpty()) {
        auto *n = label(note, Core::Ui::TextRole::BodySmall, row);
        Core::Ui::setTextTone(n, Core::Ui::TextTone::Variant);
        texts->addWidget(n);
    }
    h->addLayout(texts, 1);
    if (!value.isEmpty())
        h->addWidget(label(value, Core::Ui::TextRole::Body, row), 0, Qt::AlignRight | Qt::AlignTop);
    return row;
}

QWidget *card(const QString &title, const QString &value, const QString &note,
              std::optional<QColor> noteColor, QWidget *parent)
{
    auto *c = new QFrame(parent);
    c->setObjectName(u"reportCard"_s);
    auto *v = new QVBoxLayout(c);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(2);
    v->addWidget(label(title, Core::Ui::TextRole::Label, c));
    v->addWidget(label(value, Core::Ui::TextRole::Headline, c));
    if (!note.isEmpty()) {
        auto *n = new QLabel(note, c);
        n->setWordWrap(true);
        n->setObjectName(u"reportCardNote"_s);
        // Without noteColor the style sheet sets the size alone and leaves the text colour to
        // whatever the surrounding style gives.
        QString css = u"font-size: 12px;"_s;
        if (noteColor)
            css += u" color: "_s + Core::Ui::cssColor(*noteColor) + u';';
        n->setStyleSheet(css);
        v->addWidget(n);
    }
    return c;
}

} // namespace

// Widgets come first and rebuild() last, because rebuild() uses the preset buttons, the period
// label, the export buttons and m_contentLayout. With m_loaded still false it draws the progress
// bar, and loadReport() then starts the load for the period set in the first lines.
ReportsScreen::ReportsScreen(Reports::ReportsBackend reports, Core::SharedBusinessSession session,
                             ReportsScreenServices services, QWidget *parent)
    : Core::Ui::Page(parent), m_reports(reports), m_session(std::move(session)),
      m_services(std::move(services))
{
    setObjectName(u"reportsScreen"_s);
    m_period = Reports::ReportPeriod::forPreset(m_services.today(), 0);

    auto *body = new QWidget(this);
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(16, 12, 16, 0);
    outer->setSpacing(8);

    auto *controlRow = new QWidget(body);
    auto *controls = new WrapLayout(controlRow, 8);
    for (int i = 0; i < 3; ++i) {
        auto *b = new QToolButton(body);
        b->setText(QString::fromUtf16(kPresetTexts[i]));
        b->setCheckable(true);
        b->setObjectName(u"reportPreset%1"_s.arg(kPresets[i]));
        // A click on a checkable button toggles it before this runs, so pressing the current
        // preset arrives as unchecked and has to be checked again. setChecked doesn't emit
        // clicked, so this can't call itself.
        connect(b, &QToolButton::clicked, this, [this, i](bool checked) {
            if (!checked) { // deselecting the current preset does nothing
                m_presets[i]->setChecked(true);
                return;
            }
            choosePreset(kPresets[i]);
        });
        m_presets[i] = b;
        controls->addWidget(b);
    }
    auto *month = new QPushButton(u"Mes"_s, body);
    month->setObjectName(u"reportMonth"_s);
    connect(month, &QPushButton::clicked, this, [this] { pickReportMonth(); });
    auto *range = new QPushButton(u"Rango"_s, body);
    range->setObjectName(u"reportRange"_s);
    connect(range, &QPushButton::clicked, this, [this] { pickReportRange(); });
    m_pdfButton = new QPushButton(u"PDF"_s, body);
    m_pdfButton->setObjectName(u"reportPdf"_s);
    connect(m_pdfButton, &QPushButton::clicked, this, [this] { exportReportPdf(); });
    m_excelButton = new QPushButton(u"Excel"_s, body);
    m_excelButton->setObjectName(u"reportExcel"_s);
    connect(m_excelButton, &QPushButton::clicked, this, [this] { exportReportExcel(); });
    m_refreshButton = addAction(Core::Ui::Icon::Refresh, u"Actualizar"_s, u"reportRefresh"_s);
    // A refresh leaves m_loaded as it is, so figures already on screen stay there, and can still
    // be exported, until the new ones arrive.
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { loadReport(); });
    connect(&m_loading, &Core::Ui::ScreenFlow::runningChanged, this,
            [this](bool running) { setBusy(running); });
    auto *f5 = new QShortcut(QKeySequence::Refresh, this);
    connect(f5, &QShortcut::activated, this, [this] { loadReport(); });
    for (QWidget *w : std::initializer_list<QWidget *>{month, range, m_pdfButton, m_excelButton})
        controls->addWidget(w);
    outer->addWidget(controlRow);
    month->setIcon(Core::Ui::icon(Core::Ui::Icon::CalendarMonth,
                                  &Core::Ui::ColorScheme::onSurfaceVariant, 18));
    range->setIcon(Core::Ui::icon(Core::Ui::Icon::CalendarMonth,
                                  &Core::Ui::ColorScheme::onSurfaceVariant, 18));
    m_pdfButton->setIcon(
        Core::Ui::icon(Core::Ui::Icon::Pdf, &Core::Ui::ColorScheme::onSurfaceVariant, 18));
    m_excelButton->setIcon(
        Core::Ui::icon(Core::Ui::Icon::Save, &Core::Ui::ColorScheme::onSurfaceVariant, 18));

    m_periodLabel = label({}, Core::Ui::TextRole::TitleSmall, body);
    m_periodLabel->setObjectName(u"reportPeriodLabel"_s);
    outer->addWidget(m_periodLabel);

    auto *scroll = m_scroll = new QScrollArea(body);
    scroll->setObjectName(u"reportScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(scroll);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 24);
    // Qt needs the layout set on the content widget before setWidget; a layout added later would
    // leave the content invisible.
    scroll->setWidget(m_content);
    outer->addWidget(scroll, 1);
    setBody(body);

    rebuild();
    loadReport();
}

// Describes the current m_period, which matches m_report while m_loaded is true: a new period
// clears m_loaded, and only the newest load sets it again. exportReport takes this heading before
// its first co_await to keep the two together.
Reports::ReportHeading ReportsScreen::heading() const
{
    return {Core::businessName(*m_session), m_period.label(),
            Core::isModuleOn(*m_session, "membresias")};
}

// A choice made with the chart's buttons wins; without one, a period of a single day is shown by
// hour and a longer one by day.
bool ReportsScreen::showsByHour() const
{
    return m_byHour.value_or(m_period.days() == 1);
}

// No load is needed, since both series are read from the report already held.
void ReportsScreen::setByHourChoice(bool byHour)
{
    m_byHour = byHour;
    rebuild();
}

// The order matters. The period is set first because rebuild and loadReport both read it; dropping
// the hour/day choice lets the new length pick its default; and clearing m_loaded makes rebuild
// show the progress bar and disable the exports, so the old figures don't stand under the new
// label.
void ReportsScreen::setReportPeriod(Reports::ReportPeriod period)
{
    m_period = std::move(period);
    m_byHour.reset();
    m_loaded = false;
    rebuild();
    loadReport();
}

// Asks for today at the press, so a screen left open past midnight counts back from the new day.
void ReportsScreen::choosePreset(int daysBack)
{
    setReportPeriod(Reports::ReportPeriod::forPreset(m_services.today(), daysBack));
}

// The backend and period are copied into the coroutine's frame, so the request doesn't depend on
// the screen's members while it is suspended. A load isn't stopped when a newer one starts: it
// runs to its end and its result is dropped by the generation number.
QCoro::Task<> ReportsScreen::loadReport()
{
    auto flow = m_loading.start(m_refreshButton);
    // Taken before the first suspension. If load 1 is still running when load 2 begins, load 1
    // finds its number out of date on return, whichever of them ends first.
    const int generation = m_generation.begin();
    const Reports::ReportPeriod period = m_period;
    Reports::ReportsBackend reports = m_reports;
    try {
        auto loading = reports.load(Core::tenantId(*m_session), m_session->branchId(), period);
        Reports::ReportData report = co_await loading;
        // Must come before any use of a member, since the screen may have been destroyed during
        // the wait. m_finishedLoads after it also counts failed and outdated loads.
        if (!flow.alive())
            co_return;
        ++m_finishedLoads;
        // Only the newest load shows: a period's figures never appear under another period's label.
        if (!m_generation.isCurrent(generation))
            co_return;
        m_report = std::move(report);
        m_loaded = true;
        rebuild();
    } catch (const std::exception &error) {
        if (!flow.alive())
            co_return;
        ++m_finishedLoads;
        // The error of an outdated load isn't shown, because it concerns a request the user has
        // already replaced. A failure leaves m_report untouched, so a failed refresh keeps the
        // earlier figures.
        if (m_generation.isCurrent(generation))
            flow.fail(error);
    }
}

// Shows a year with twelve month buttons in a dialog. The chosen month travels back as the date of
// its first day through closeDialogWith, and setReportPeriod then does the rest.
QCoro::Task<> ReportsScreen::pickReportMonth()
{
    const QDate today = m_services.today();
    auto *content = new QWidget;
    content->setObjectName(u"reportMonthDialog"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *title = new QHBoxLayout;
    title->addWidget(Core::Ui::makeDialogTitle(u"Elige el mes"_s, content), 1);
    auto *back = new QToolButton(content);
    back->setObjectName(u"reportMonthBack"_s);
    back->setIcon(
        Core::Ui::icon(Core::Ui::Icon::ChevronLeft, &Core::Ui::ColorScheme::onSurface, 20));
    back->setToolTip(u"Año anterior"_s);
    auto *year = new QLabel(content);
    year->setObjectName(u"reportMonthYear"_s);
    auto *forward = new QToolButton(content);
    forward->setObjectName(u"reportMonthForward"_s);
    forward->setIcon(
        Core::Ui::icon(Core::Ui::Icon::ChevronRight, &Core::Ui::ColorScheme::onSurface, 20));
    forward->setToolTip(u"Año siguiente"_s);
    title->addWidget(back);
    title->addWidget(year);
    title->addWidget(forward);
    column->addLayout(title);
    auto *grid = new QWidget(content);
    grid->setFixedWidth(420);
    auto *months = new QGridLayout(grid);
    months->setSpacing(8);
    months->setContentsMargins(0, 0, 0, 0);
    QPushButton *buttons[12];
    for (int m = 0; m < 12; ++m) {
        buttons[m] = new QPushButton(QString::fromUtf16(kMonths[m]), grid);
        buttons[m]->setObjectName(u"reportMonth%1"_s.arg(m + 1));
        buttons[m]->setFixedWidth(128);
        // Three months to a row: May has m = 4, so it goes to row 1, column 1.
        months->addWidget(buttons[m], m / 3, m % 3);
    }
    column->addWidget(grid);
    QHBoxLayout *row = Core::Ui::makeButtonRow();
    QPushButton *cancel =
        Core::Ui::addDialogButton(row, u"Cancelar"_s, u"reportMonthCancel"_s, false, content);
    column->addLayout(row);

    // The lambdas below capture by value. Sharing one int through the pointer lets the arrows
    // change the year that refresh and the month buttons read; a plain int would give each lambda
    // its own copy.
    auto shownYear = std::make_shared<int>(m_period.from.year());
    const Reports::ReportPeriod current = m_period;
    // Brings the dialog in line with *shownYear: the year's text, whether the forward arrow works,
    // which months can be picked and which one is marked. The buttons array is captured by value
    // too, so its pointers stay usable apart from the coroutine's local.
    auto refresh = [=] {
        year->setText(QString::number(*shownYear));
        forward->setEnabled(Reports::reportYearCanAdvance(*shownYear, today));
        const Core::Ui::ColorScheme &scheme = Core::Ui::currentScheme();
        for (int m = 0; m < 12; ++m) {
            const QDate first(*shownYear, m + 1, 1);
            buttons[m]->setEnabled(Reports::reportMonthSelectable(*shownYear, m + 1, today));
            // The thicker border marks a month only when the current period is that whole month.
            // With March on show, m = 2 gives the first of March, and a period of just a few days
            // in March leaves it unmarked.
            const bool chosen = current.isWholeMonth(first);
            buttons[m]->setStyleSheet(u"border-radius: 12px; border: %1px solid %2;"_s.arg(
                chosen ? u"1.5"_s : u"1"_s,
                Core::Ui::cssColor(chosen ? scheme.primary : scheme.outline)));
        }
    };
    // Sets the first state; without this call the year label would be blank and the months
    // unfiltered until an arrow is pressed.
    refresh();
    QObject::connect(back, &QToolButton::clicked, content, [=] {
        --*shownYear;
        refresh();
    });
    QObject::connect(forward, &QToolButton::clicked, content, [=] {
        ++*shownYear;
        refresh();
    });
    // Each lambda keeps its own m but reads the year at the click, so it returns the month of the
    // year then on show.
    for (int m = 0; m < 12; ++m)
        QObject::connect(buttons[m], &QPushButton::clicked, content,
                         [=] { Core::Ui::closeDialogWith(content, QDate(*shownYear, m + 1, 1)); });
    QObject::connect(cancel, &QPushButton::clicked, content,
                     [content] { Core::Ui::closeDialog(content); });

    auto flow = Core::Ui::ScreenFlow::watch(this);
    auto shown =
        Core::Ui::showDialog(this, content, {.dismissible = true, .name = u"reportMonthDialog"_s});
    const std::optional<QVariant> result = co_await shown;
    // Leaves the period alone when the screen is gone, when the dialog gave no result, or when the
    // result holds no valid date.
    if (!flow.alive() || !result || !result->toDate().isValid())
        co_return;
    // Today is asked for again, as the dialog may have stayed open past midnight.
    setReportPeriod(Reports::ReportPeriod::forMonth(result->toDate(), m_services.today()));
}

// Asks for the two ends in two date pickers, one after the other. Leaving either without a date
// ends the whole choice and keeps the current period.
QCoro::Task<> ReportsScreen::pickReportRange()
{
    const QDate today = m_services.today();
    auto flow = Core::Ui::ScreenFlow::watch(this);
    auto picking = Core::Ui::pickDate(this, Reports::reportRangeFirstDate(), m_period.from, today,
                                      u"Elige el periodo (hasta 12 meses)"_s);
    const std::optional<QDate> from = co_await picking;
    if (!flow.alive() || !from)
        co_return;
    // The first day chosen is the lower limit, so the end can't precede it. The picker opens on
    // the current end if that still fits: with a current end of the 5th, choosing the 10th as
    // first day opens it on the 10th, and choosing the 2nd opens it on the 5th.
    auto pickingEnd = Core::Ui::pickDate(this, *from, std::max(*from, m_period.to), today,
                                         u"Elige el último día del periodo"_s);
    const std::optional<QDate> to = co_await pickingEnd;
    if (!flow.alive() || !to)
        co_return;
    // forRange gives no period for a span it refuses; the notice is then shown and the present
    // report stays.
    if (const auto period = Reports::ReportPeriod::forRange(*from, *to))
        setReportPeriod(*period);
    else
        flow.notice(Reports::reportRangeTooLongText());
}

// Registers the export with the backend and tells whether it may go on. The row count is read from
// m_report before the first suspension, and exportReport calls this right after copying the
// report, so both speak of the same figures.
QCoro::Task<bool> ReportsScreen::countExport(QString kind)
{
    auto flow = Core::Ui::ScreenFlow::watch(this);
    Reports::ReportsBackend reports = m_reports;
    auto counting = Core::Ui::runWithFeedback(
        this, reports.registerExport(Core::tenantId(*m_session), kind,
                                     Reports::exportRowCount(m_report.sales)));
    const bool counted = co_await counting;
    // A counted export also stops here if the screen is no longer shown, so no file dialog or
    // print step opens over another screen.
    co_return counted &&flow.shown();
}

// The parameters are taken by value because they must live through the wait for the file dialog.
// No chosen path ends it without a notice.
QCoro::Task<> ReportsScreen::saveFile(QByteArray bytes, QString fileName, QString typeLabel,
                                      QString extension)
{
    auto flow = Core::Ui::ScreenFlow::watch(this);
    auto choosing = m_services.choosePath(this, fileName, typeLabel, extension);
    const std::optional<QString> path = co_await choosing;
    if (!flow.alive() || !path)
        co_return;
    // Written aside and put in place whole: a failed write leaves no cut file behind.
    QSaveFile file(*path);
    // The steps run in order and stop at the first failure. The size is compared because a write
    // can be short: 3000 of 5000 bytes counts as a failure. The target file is replaced only by
    // commit().
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        flow.notice(u"No se pudo guardar el archivo. Revisa la carpeta elegida."_s);
        co_return;
    }
    flow.notice(u"Reporte guardado: "_s + *path);
}

// The kind string has two uses: it is what the backend registers, and it selects the branch in
// exportReport. Changing it here means changing it there too.
QCoro::Task<> ReportsScreen::exportReportExcel()
{
    return exportReport(u"reporte_excel"_s);
}

QCoro::Task<> ReportsScreen::exportReportPdf()
{
    return exportReport(u"reporte_pdf"_s);
}

// Copy, count, then produce: the file is rendered only after the backend has counted the export,
// and a failed count ends it with nothing saved or printed.
QCoro::Task<> ReportsScreen::exportReport(QString kind)
{
    // The export buttons are disabled without a report, but a direct call would otherwise export
    // an empty one.
    if (!m_loaded)
        co_return;
    // The report shown at the press is the one exported, whatever loads meanwhile.
    const Reports::ReportData report = m_report;
    const Reports::ReportHeading head = heading();
    const Reports::ReportPeriod period = m_period;
    // Runs on a flow of its own, so an export doesn't set off the busy state that follows
    // m_loading.
    auto flow = m_exporting.start();
    auto counting = countExport(kind);
    if (!co_await counting || !flow.alive())
        co_return;
    // Any other kind takes the PDF branch.
    if (kind == u"reporte_excel"_s) {
        auto saving = saveFile(Reports::ReportWorkbook::bytes(report, head),
                               Reports::workbookFileName(head.businessName, period.from, period.to),
                               u"Excel"_s, u"xlsx"_s);
        co_await saving;
    } else {
        // The document is laid out once, on A4 with its own margins, whatever paper the printer
        // proposes.
        const QString job = Reports::printJobName(period.from, period.to);
        const QByteArray pdf =
            Reports::ReportPdf::render(Reports::ReportPdf::blocks(report, head), job);
        Core::Ui::PrintJob printJob;
        printJob.name = job;
        printJob.title = job;
        printJob.format = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
        // The bytes are captured by copy, so the callback can be called after this frame has moved
        // on, and more than once with the same result.
        printJob.layout = [pdf](const QPageLayout &) { return pdf; };
        // Printing reports its failures by throwing; saveFile in the other branch shows its own
        // notice instead.
        try {
            auto printing = m_services.print(this, std::move(printJob));
            co_await printing;
        } catch (const std::exception &error) {
            flow.fail(error);
        }
    }
}

int ReportsScreen::contentWidth() const
{
    // The room the scrolling page shows, less its scroll bar: the page itself keeps the width its
    // cards were given, so after the window narrowed it would still tell the old width.
    if (!m_scroll)
        return width();
    // The bar's width is taken off even while it is hidden, so its appearance doesn't change the
    // card widths and start another round of layout. A scroll area 616 wide with a bar of 16
    // leaves 600.
    return m_scroll->width() - m_scroll->verticalScrollBar()->sizeHint().width();
}

// From 600 up, as many 240-pixel cards as fit: 600 gives 2, 720 gives 3, 960 gives 4. Narrower
// pages keep two columns, whose cards sizeCard makes half the width.
int ReportsScreen::cardColumns() const
{
    const int width = contentWidth();
    return width >= 600 ? std::max(2, width / 240) : 2;
}

namespace {
// Cards are 240 pixels wide from a width of 600 (the "Citas" card 480), half the width below it
// (the "Citas" card all of it).
void sizeCard(QWidget *card, int width, bool wide)
{
    // At a width of 401 the normal cards get 200 each, by integer division, and the wide one 401.
    if (width >= 600)
        card->setFixedWidth(wide ? 480 : 240);
    else
        card->setFixedWidth(wide ? width : width / 2);
}
} // namespace

// From 600 up the cards have fixed sizes, so a rebuild is due only when the column count changes
// or the 600 limit is crossed. Going from 590 to 610 keeps two columns, which is why m_narrow is
// compared as well. Below 600 the card widths follow the page, so each resize rebuilds. The
// progress bar needs none of this.
void ReportsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_loaded && (cardColumns() != m_shownColumns || (contentWidth() < 600) != m_narrow ||
                     contentWidth() < 600))
        rebuild();
}

// Redraws the controls and replaces the whole content from the present state. It loads nothing, so
// it can be called whenever a member it reads has changed.
void ReportsScreen::rebuild()
{
    for (int i = 0; i < 3; ++i) {
        // A period whose preset equals none of the three values, such as a free range, leaves the
        // three buttons unchecked.
        const bool chosen = m_period.preset == kPresets[i];
        m_presets[i]->setChecked(chosen);
        Core::Ui::setButtonKind(m_presets[i],
                                chosen ? Core::Ui::ButtonKind::Tonal : Core::Ui::ButtonKind::Text);
    }
    m_periodLabel->setText(m_period.label());
    m_pdfButton->setEnabled(m_loaded);
    m_excelButton->setEnabled(m_loaded);

    // takeAt hands over ownership of the layout item, but not of its widget, so the two are
    // disposed of separately; a stretch has no widget. Sections must therefore be added as
    // widgets: the widgets of a layout added directly here would stay on screen after a rebuild.
    while (QLayoutItem *item = m_contentLayout->takeAt(0)) {
        // Out of the screen at once; deleted once the event that rebuilt it (maybe a click of one
        // of these widgets) has ended.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    if (!m_loaded) {
        auto *progress = new QProgressBar(m_content);
        progress->setObjectName(u"reportProgress"_s);
        // Equal limits turn the bar into a busy indicator with no percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumHeight(4);
        m_contentLayout->addWidget(progress);
        m_contentLayout->addStretch(1);
        return;
    }
    addSummaryCards(m_contentLayout);
    addChart(m_contentLayout);
    addLists(m_contentLayout);
    m_contentLayout->addStretch(1);
}

// Fills a grid with the cards that suit the report and the modules turned on, then records the
// columns and narrow state it used, which resizeEvent compares with the new width.
void ReportsScreen::addSummaryCards(QVBoxLayout *layout)
{
    const Json &sales = m_report.sales;
    const Core::Ui::ColorScheme &scheme = Core::Ui::currentScheme();
    const double total = number(sales, "total");
    const double tickets = number(sales, "tickets");
    const Reports::ComparisonNote note =
        Reports::comparisonNote(total, number(m_report.previous, "total"));
    std::optional<QColor> noteColor;
    if (note.tone == Reports::ComparisonNote::Tone::Good)
        noteColor = QColor(76, 175, 80);
    else if (note.tone == Reports::ComparisonNote::Tone::Error)
        noteColor = scheme.error;

    QList<QWidget *> cards;
    cards << card(u"Ventas"_s, Core::formatMoney(total), note.text, noteColor, m_content);
    cards << card(u"Tickets"_s, textOf(sales, "tickets"), {}, {}, m_content);
    // A period without tickets shows an average of 0 instead of dividing by zero; 1200 over 8
    // tickets gives 150.
    cards << card(u"Ticket promedio"_s, Core::formatMoney(tickets == 0 ? 0 : total / tickets), {},
                  {}, m_content);
    cards << card(u"Ganancia estimada"_s, Core::formatMoney(number(sales, "ganancia")), {}, {},
                  m_content);
    // Expenses and net money depend on the optional detail, so without it both cards are left out
    // rather than shown as zero. Sales of 500 less expenses of 650 give −150, drawn in the error
    // colour.
    if (m_report.detail) {
        const double expenses = number(*m_report.detail, "egresos");
        cards << card(u"Egresos"_s, Core::formatMoney(expenses), {}, {}, m_content);
        const double net = total - expenses;
        cards << card(u"Dinero neto"_s, Core::formatMoney(net), u"Ventas − egresos"_s,
                      net < 0 ? std::optional<QColor>(scheme.error) : std::nullopt, m_content);
    }
    if (Core::isModuleOn(*m_session, "membresias"))
        cards << card(u"Membresías vendidas"_s,
                      Core::formatMoney(number(sales, "membresias_vendidas")), {}, {}, m_content);
    // Kept out of the list because it spans several columns and is placed after the others.
    QWidget *appointments = nullptr;
    if (Core::isModuleOn(*m_session, "agenda")) {
        // A missing object, or a missing count in it, falls back to 0. With 5 completed of 8 and 1
        // missed, the card reads "5/8 atendidas · 1 faltas".
        const Json citas = sales.value("citas", Json::object());
        appointments =
            card(u"Citas"_s,
                 Reports::valueText(citas.value("completadas", Json(0))) + u"/"_s +
                     Reports::valueText(citas.value("total", Json(0))) + u" atendidas · "_s +
                     Reports::valueText(citas.value("no_show", Json(0))) + u" faltas"_s,
                 {}, {}, m_content);
    }
    auto *grid = new QWidget(m_content);
    grid->setObjectName(u"reportCards"_s);
    auto *g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(0);
    const int columns = cardColumns();
    m_shownColumns = columns;
    m_narrow = contentWidth() < 600;
    int i = 0;
    const int width = contentWidth();
    for (QWidget *c : cards) {
        sizeCard(c, width, false);
        // Fills row by row: with 3 columns, the card with i = 4 lands in row 1, column 1.
        g->addWidget(c, i / columns, i % columns, Qt::AlignTop | Qt::AlignLeft);
        ++i;
    }
    if (appointments) {
        // The wide card takes two columns when there are four or more, otherwise a full row. If
        // the current row lacks the room, i moves to the start of the next: with 4 columns and i =
        // 7, 3 + 2 exceeds 4, so i becomes 8 and the card starts row 2.
        const int span = columns >= 4 ? 2 : columns;
        if (i % columns + span > columns)
            i += columns - i % columns;
        sizeCard(appointments, width, true);
        g->addWidget(appointments, i / columns, i % columns, 1, span, Qt::AlignTop | Qt::AlignLeft);
    }
    // This column lies one past the last card and stays empty. It takes up the spare width, which
    // keeps the cards packed to the left.
    g->setColumnStretch(columns, 1);
    layout->addWidget(grid);
}

// Draws the heading with its hour/day switch, then one bar per entry. The switch is added before
// the series is read, so it stays available when there is nothing to draw.
void ReportsScreen::addChart(QVBoxLayout *layout)
{
    const bool byHour = showsByHour();
    auto *headerRow = new QWidget(m_content);
    auto *header = new QHBoxLayout(headerRow);
    header->setContentsMargins(0, 16, 0, 4);
    header->addWidget(label(byHour ? u"Ventas por hora"_s : u"Ventas por día"_s,
                            Core::Ui::TextRole::Title, m_content),
                      1);
    for (const bool hourly : {true, false}) {
        auto *b = new QToolButton(m_content);
        b->setObjectName(hourly ? u"reportByHour"_s : u"reportByDay"_s);
        b->setText(hourly ? u"Por hora"_s : u"Por día"_s);
        b->setCheckable(true);
        b->setChecked(hourly == byHour);
        Core::Ui::setButtonKind(b, hourly == byHour ? Core::Ui::ButtonKind::Tonal
                                                    : Core::Ui::ButtonKind::Text);
        // Clicking the checked button would uncheck it, but setByHourChoice rebuilds the pair with
        // the right one checked. The clicked button is itself replaced then, which rebuild allows
        // for by deleting it later.
        connect(b, &QToolButton::clicked, this, [this, hourly] { setByHourChoice(hourly); });
        header->addWidget(b);
    }
    layout->addWidget(headerRow);

    QList<std::pair<QString, double>> series;
    // Hour totals come from the optional detail and day totals from the sales. Without detail the
    // hour view has no entries and shows the text for an empty period.
    if (byHour) {
        if (m_report.detail)
            for (const Json &h : arrayOf(*m_report.detail, "por_hora"))
                series.append({Reports::hourLabel(h.value("hora", Json())), number(h, "total")});
    } else {
        for (const Json &d : arrayOf(m_report.sales, "por_dia"))
            series.append({Reports::dayLabel(textOf(d, "dia")), number(d, "total")});
    }
    if (series.isEmpty()) {
        layout->addWidget(
            label(u"Sin ventas en este periodo."_s, Core::Ui::TextRole::Body, m_content));
        return;
    }
    // Bars are scaled to the largest value: totals of 300 and 150 give fractions 1 and 0.5.
    // Starting at 0 means that a series with nothing above zero gets empty bars instead of a
    // division by zero.
    double largest = 0;
    for (const auto &[name, value] : series)
        largest = std::max(largest, value);
    for (const auto &[name, value] : series)
        layout->addWidget(new ReportBarRow(name, largest > 0 ? value / largest : 0,
                                           Core::formatMoney(value), m_content));
}

void ReportsScreen::addLists(QVBoxLayout *layout)
{
    const Json &sales = m_report.sales;
    const Core::Ui::ColorRole iconColor = &Core::Ui::ColorScheme::onSurfaceVariant;
    layout->addWidget(sectionTitle(u"Por forma de pago"_s, m_content));
    // An object whose keys are the payment methods and whose values are the amounts, unlike the
    // arrays read below. contains is false for a missing key, so the const indexing after it is
    // valid.
    if (sales.contains("por_metodo") && sales["por_metodo"].is_object())
        for (auto it = sales["por_metodo"].begin(); it != sales["por_metodo"].end(); ++it)
            layout->addWidget(listRow(std::nullopt, iconColor,
                                      Reports::paymentMethodLabel(Core::fromStd(it.key())), {},
                                      Core::formatMoney(Core::toDouble(it.value())), m_content));
    // The title is skipped along with the rows when there are no cashiers; the payment and
    // best-seller titles appear even with nothing under them.
    if (m_report.detail && !arrayOf(*m_report.detail, "por_cajero").empty()) {
        layout->addWidget(sectionTitle(u"Ventas por cajero"_s, m_content));
        for (const Json &c : arrayOf(*m_report.detail, "por_cajero"))
            layout->addWidget(listRow(Core::Ui::Icon::Person, iconColor, textOf(c, "cajero"),
                                      textOf(c, "tickets") + u" tickets"_s,
                                      Core::formatMoney(number(c, "total")), m_content));
    }
    layout->addWidget(sectionTitle(u"Más vendidos"_s, m_content));
    for (const Json &t : arrayOf(sales, "top"))
        layout->addWidget(listRow(std::nullopt, iconColor, textOf(t, "descripcion"),
                                  u"Cantidad "_s + textOf(t, "cantidad"),
                                  Core::formatMoney(number(t, "importe")), m_content));
    if (!arrayOf(sales, "promociones").empty()) {
        layout->addWidget(sectionTitle(u"Descuentos por promoción"_s, m_content));
        for (const Json &p : arrayOf(sales, "promociones"))
            layout->addWidget(listRow(Core::Ui::Icon::Receipt, iconColor, textOf(p, "nombre"),
                                      textOf(p, "ventas") + u" ventas"_s,
                                      u"−"_s + Core::formatMoney(number(p, "descuento")),
                                      m_content));
    }
    // Both branches end with the inventory title, because the low-stock rows after them appear
    // with or without detail and belong under it.
    if (!m_report.detail) {
        layout->addWidget(sectionTitle(u"Inventario"_s, m_content));
    } else {
        const Json &detail = *m_report.detail;
        if (!arrayOf(detail, "clientes_top").empty()) {
            layout->addWidget(sectionTitle(u"Clientes que más compran"_s, m_content));
            for (const Json &c : arrayOf(detail, "clientes_top"))
                layout->addWidget(listRow(Core::Ui::Icon::People, iconColor, textOf(c, "nombre"),
                                          textOf(c, "compras") + u" compras"_s,
                                          Core::formatMoney(number(c, "total")), m_content));
        }
        layout->addWidget(sectionTitle(u"Saldo a crédito · "_s +
                                           Core::formatMoney(number(detail, "credito_total")),
                                       m_content));
        if (arrayOf(detail, "credito").empty())
            layout->addWidget(
                label(u"Ningún cliente debe a crédito."_s, Core::Ui::TextRole::Body, m_content));
        for (const Json &c : arrayOf(detail, "credito")) {
            QString note = u"Límite "_s + Core::formatMoney(number(c, "limite"));
            // Tested for a string here because textOf would also turn a null or a number into
            // text, leaving a stray separator and value after the limit.
            if (c.contains("telefono") && c["telefono"].is_string())
                note += u" · "_s + textOf(c, "telefono");
            layout->addWidget(listRow(Core::Ui::Icon::Wallet, iconColor, textOf(c, "nombre"), note,
                                      Core::formatMoney(number(c, "saldo")), m_content));
        }
        layout->addWidget(sectionTitle(u"Inventario"_s, m_content));
        layout->addWidget(
            listRow(Core::Ui::Icon::Inventory, iconColor, u"Valor del inventario a costo"_s, {},
                    Core::formatMoney(number(detail, "inventario_valor")), m_content));
    }
    if (m_report.lowStock.isEmpty())
        layout->addWidget(label(u"Ningún producto está en su existencia mínima."_s,
                                Core::Ui::TextRole::Body, m_content));
    for (const Json &row : m_report.lowStock) {
        // The stock on hand is in the row itself, while the name and the minimum are in the nested
        // product; 3 in stock with a minimum of 5 reads "3 / mín. 5".
        const Json product = row.value("productos", Json::object());
        layout->addWidget(listRow(
            Core::Ui::Icon::Warning, &Core::Ui::ColorScheme::error, textOf(product, "nombre"),
            Reports::wholeOrShortest(number(row, "existencia")) + u" / mín. "_s +
                Reports::wholeOrShortest(number(product, "existencia_minima")),
            {}, m_content));
    }
}

namespace {
// A run without the device's services (a test of the shell) saves and prints nothing.
QCoro::Task<std::optional<QString>> noPath()
{
    // saveFile treats this like a dialog left without a path: it returns and shows no notice.
    co_return std::nullopt;
}
QCoro::Task<bool> notPrinted()
{
    // exportReport doesn't look at this result, so the export simply ends.
    co_return false;
}
} // namespace

// The factory keeps a pointer to app, and the screens it makes keep pointers to its clock and
// platform, so app must outlive them.
Core::Ui::TabScreenFactory reportsTabScreen(Core::Ui::AppContext &app)
{
    Core::Ui::AppContext *context = &app;
    return [context](const Core::SharedBusinessSession &session, Core::Ui::TabContext &,
                     Core::Ui::HomeShellActions) -> QWidget * {
        Core::Clock *clock = &context->clock;
        Core::Ui::PlatformServices *platform = context->platform;
        ReportsScreenServices services;
        // The instant is turned into local time before the date is taken, since the two can
        // differ: 03:00 UTC on the 5th is still the 4th at UTC−6.
        services.today = [clock] { return clock->now().toLocalTime().date(); };
        // Not a coroutine itself: it passes on the task of the function it calls, so its captures
        // aren't read after it returns. The file type becomes a filter such as "Excel (*.xlsx)".
        services.choosePath = [platform](QWidget *screen, QString fileName, QString typeLabel,
                                         QString extension) -> QCoro::Task<std::optional<QString>> {
            if (!platform)
                return noPath();
            return platform->fileDialogs().saveFile(screen, u"Guardar reporte"_s, fileName,
                                                    typeLabel + u" (*."_s + extension + u')');
        };
        services.print = [platform](QWidget *screen, Core::Ui::PrintJob job) -> QCoro::Task<bool> {
            if (!platform)
                return notPrinted();
            return platform->printing().layoutAndPrint(screen, std::move(job));
        };
        // Created without a parent, so whoever calls the factory has to take ownership.
        return new ReportsScreen(Reports::ReportsBackend(context->backend), session,
                                 std::move(services));
    };
}

} // namespace Business::Ui
