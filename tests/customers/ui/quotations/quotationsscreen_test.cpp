// The quotations tab and the charge picker against the stand-in, driven as a user would.
#include "core/ui/kit/page/listrow.h"
#include "customers/ui/quotations/cataloglinepicker.h"
#include "customers/ui/quotations/quotationchargepicker.h"
#include "customers/ui/quotations/quotationlistmodel.h"
#include "customers/ui/quotations/quotationsscreen.h"
#include "sale/cart/cart.h"

#include "../customers/customersfixture.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QListView>
#include <QListWidget>
#include <QScrollBar>

#include <algorithm>
#include <array>

using namespace Customers::Ui;
using namespace CustomersTests;
using namespace Qt::StringLiterals;
using Core::Json;
using TestSupport::waitUntil;

namespace {

// What a test sees of a pick running in the background. `done` is separate from `row` because a
// pick may end without a row, which must not look like one still open.
struct Picked
{
    bool done = false;
    std::optional<Json> row;
};

// Waits for a pick while the test goes on driving the dialog. Callers drop the returned task and
// it keeps running, which is why both parameters are taken by value: the coroutine then owns them.
// The row is stored before `done` is set, so whoever sees `done` can read the row.
QCoro::Task<> keepPick(QCoro::Task<std::optional<Json>> picking, std::shared_ptr<Picked> out)
{
    out->row = co_await picking;
    out->done = true;
}

// Fixture for the tab and the two pickers. Rows are written straight into the database, the
// screens read them through the backend, and the checks use what is shown, by object name through
// `driver` or by the accessors of the screens.
class QuotationScreens : public CustomersStandIn
{
protected:
    // A quotation of the demo business made `ageDays` ago with 30 days of validity.
    void quotation(int folio, const char *customer, double total, int ageDays, bool charged = false)
    {
        db->exec("INSERT INTO cotizaciones (tenant_id, folio, cliente_nombre, total, creado_en, "
                 "vence_en, cobrada_en) "
                 "VALUES ('" +
                 std::string(kDemoTenant) + "', " + std::to_string(folio) + ", '" + customer +
                 "', " + std::to_string(total) + ", now() - interval '" + std::to_string(ageDays) +
                 " days', now(), " + (charged ? "now() - interval '1 day'" : "NULL") + ")");
    }

    QuotationsScreen *openTab(QuotationServices services = {})
    {
        auto *screen = show(new QuotationsScreen(Customers::QuotationBackend(*backend), clock,
                                                 session, cart, {}, std::move(services)));
        // EXPECT_TRUE because the ASSERT macros don't compile in a function that returns a value;
        // after a timeout the screen is still returned. Tests that wait for a reload count on from
        // this first load, to 2 and then 3.
        EXPECT_TRUE(waitUntil([&] { return screen->finishedLoads() == 1; }));
        return screen;
    }

    std::vector<int> shownFolios(const QuotationsScreen *screen) const
    {
        std::vector<int> folios;
        for (const Json &row : screen->shown())
            folios.push_back(int(Core::number(row, "folio")));
        return folios;
    }

    // The title, subtitle and end text of each line of the list `name`.
    std::vector<std::array<QString, 3>> listLines(const QString &name) const
    {
        std::vector<std::array<QString, 3>> lines;
        auto *list = frame->findChild<QListWidget *>(name);
        // A list that isn't found gives no lines, so the caller's comparison fails instead of
        // crashing here.
        for (int i = 0; list && i < list->count(); ++i) {
            const QListWidgetItem *item = list->item(i);
            lines.push_back({item->text(),
                             item->data(Core::Ui::ListRowDelegate::SubtitleRole).toString(),
                             item->data(Core::Ui::ListRowDelegate::TrailingRole).toString()});
        }
        return lines;
    }

    Sale::Cart cart{clock};
};

TEST_F(QuotationScreens, ABusinessWithoutQuotations)
{
    for (const char *role : {"admin", "cajero"}) {
        SCOPED_TRACE(role);
        signInAs(role);
        QuotationServices services;
        services.openEditor = [](QWidget *, Core::SharedBusinessSession, std::optional<QString>,
                                 Sale::Cart &,
                                 Core::Ui::HomeShellActions) -> QCoro::Task<> { co_return; };
        openTab(services);
        EXPECT_EQ(driver->text(u"quotationsEmpty"_s), u"Aún no hay cotizaciones."_s);
        EXPECT_EQ(driver->text(u"quotationsChip_vigente"_s), u"Vigentes (0)"_s);
        EXPECT_EQ(driver->text(u"quotationsChip_todas"_s), u"Historial completo (0)"_s);
        // Of the two roles only the admin is offered a new quotation, which matches the backend
        // refusing a cashier's save.
        const bool manager = std::string(role) == "admin";
        // One "Nueva cotización": the empty list's, not a second one in the bar under it.
        EXPECT_EQ(driver->isShown(u"quotationsEmptyNew"_s), manager);
        EXPECT_FALSE(driver->isShown(u"quotationsNew"_s));
    }
    // On a 480 window the status chips wrap, each whole and inside the window.
    frame->resize(480, 600);
    // The new size has to reach the layout before the chips are measured. The screen measured is
    // the last one of the loop, the cashier's.
    TestSupport::settle();
    for (const char *key : {"vigente", "cobrada", "vencida", "todas"}) {
        SCOPED_TRACE(key);
        const QWidget *chip = driver->find(u"quotationsChip_"_s + QString::fromLatin1(key));
        // A chip narrower than its size hint would have its text cut. Its position is then mapped
        // to the frame, because a wrapped chip could still lie outside it.
        EXPECT_GE(chip->width(), chip->sizeHint().width());
        EXPECT_TRUE(
            frame->rect().contains(QRect(chip->mapTo(frame.get(), QPoint()), chip->size())));
    }
}

TEST_F(QuotationScreens, StatusTabsSearchSummaryAndOpening)
{
    signInAs("admin");
    // Folios 7 and 8 are within their 30 days, 9 expired 10 days ago, and 10 is old enough to have
    // expired too but counts as charged. That gives the tabs 2, 1 and 1.
    quotation(7, "Rosa Pérez", 500, 1);
    quotation(8, "Hugo Díaz", 900, 3);
    quotation(9, "Ana Ruiz", 300, 40);
    quotation(10, "Rosa Luna", 200, 45, true); // expired, but charged first
    std::vector<std::optional<QString>> opened;
    QuotationServices services;
    // Notes the id it is asked for and ends at once, so to the screen the editor opens and closes
    // straight away, and that sets off the reload waited for below.
    services.openEditor = [&opened](QWidget *, Core::SharedBusinessSession,
                                    std::optional<QString> id, Sale::Cart &,
                                    Core::Ui::HomeShellActions) -> QCoro::Task<> {
        opened.push_back(id);
        co_return;
    };
    QuotationsScreen *screen = openTab(services);
    // Watches the model during the filtering, sorting and reloading that follow, and aborts the
    // test as soon as the model breaks the rules of Qt's item models.
    QAbstractItemModelTester tester(screen->view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);

    EXPECT_EQ(shownFolios(screen), (std::vector<int>{7, 8}));
    EXPECT_EQ(driver->text(u"quotationsSummary"_s), u"2 cotizaciones · suman $1,400.00"_s);
    EXPECT_EQ(driver->text(u"quotationsChip_cobrada"_s), u"Cobradas (1)"_s);
    EXPECT_EQ(driver->text(u"quotationsChip_vencida"_s), u"Vencidas (1)"_s);

    // Narrowed to 480 the rows take the list's width: nothing scrolls sideways, so each row's
    // amount stays in sight.
    const QSize wide = frame->size();
    frame->resize(480, 600);
    QListView *list = screen->view();
    // The viewport's width is checked first: until the resize arrives, the other two conditions
    // could already hold at the old width and prove nothing. The last one makes sure that the
    // right edge of the first row, where the amount is, lies inside the view.
    EXPECT_TRUE(waitUntil([&] {
        return list->viewport()->width() < 480 && list->horizontalScrollBar()->maximum() == 0 &&
               list->visualRect(list->model()->index(0, 0)).right() < list->viewport()->width();
    }));
    frame->resize(wide);

    ASSERT_TRUE(driver->click(u"quotationsChip_cobrada"_s));
    EXPECT_EQ(shownFolios(screen), (std::vector<int>{10}));
    ASSERT_TRUE(driver->click(u"quotationsChip_vigente"_s));
    // The spaces are ignored and the folio is found in the form people see it written. Typing
    // replaces what the field held, so each search here starts afresh.
    ASSERT_TRUE(driver->type(u"quotationsSearch"_s, u"  COT-0007 "_s));
    EXPECT_EQ(shownFolios(screen), (std::vector<int>{7}));
    EXPECT_EQ(driver->text(u"quotationsSummary"_s), u"1 cotización · suman $500.00"_s);
    // A match in another tab is not listed here.
    ASSERT_TRUE(driver->type(u"quotationsSearch"_s, u"ana"_s));
    EXPECT_TRUE(screen->shown().empty());
    EXPECT_EQ(driver->text(u"quotationsEmpty"_s),
              u"Ninguna cotización coincide con la búsqueda."_s);

    // A tap opens the editor with the row's id; the list is read again once it closes.
    ASSERT_TRUE(driver->type(u"quotationsSearch"_s, QString()));
    // Lowest total first: 500 and then 900, so the row clicked next, index 1, is folio 8.
    screen->setSortKey(u"menor"_s);
    EXPECT_EQ(shownFolios(screen), (std::vector<int>{7, 8}));
    clickLine(driver->find<QListView>(u"quotationsList"_s), 1);
    ASSERT_TRUE(waitUntil([&] { return screen->finishedLoads() == 2; }));
    ASSERT_EQ(opened.size(), 1u);
    // The list has been read again by now. The sort key outlives the reload, so index 1 is still
    // the row that was clicked.
    EXPECT_EQ(opened[0], Core::text(screen->shown()[1], "id"));
    ASSERT_TRUE(driver->click(u"quotationsNew"_s));
    ASSERT_TRUE(waitUntil([&] { return screen->finishedLoads() == 3; }));
    // A new quotation has no id to hand over, and closing its editor reloads the list as well.
    EXPECT_EQ(opened.back(), std::nullopt);
}

TEST_F(QuotationScreens, AFailedReadShowsItsSentenceInPlaceOfTheList)
{
    signInAs("admin");
    StandIn::Fault fault;
    fault.status = 500;
    gateway->injectFault(u"/rest/v1/cotizaciones"_s, fault);
    // openTab still sees one finished load, since a failed read counts as finished. No editor is
    // opened, so no services are given.
    openTab();
    EXPECT_FALSE(driver->text(u"quotationsFailure"_s).isEmpty());
    EXPECT_FALSE(driver->isShown(u"quotationsList"_s));
}

TEST_F(QuotationScreens, ChargePickerOffersValidUnchargedQuotations)
{
    signInAs("cajero");
    // Two can be charged, 7 and 17. Folio 9 expired 10 days ago and 10 is already charged, so the
    // picker leaves them out.
    quotation(7, "Rosa Pérez", 500, 1);
    quotation(17, "Hugo Díaz", 900, 3);
    quotation(9, "Ana Ruiz", 300, 40);
    quotation(10, "Rosa Luna", 200, 2, true);
    auto out = std::make_shared<Picked>();
    auto *page = show(new QWidget);
    keepPick(pickQuotationToCharge(page, *backend, clock, session), out);
    // Looked up again on each use, because the dialog appears some time after the pick starts and
    // there is nothing to find until then.
    auto picker = [&] { return frame->findChild<QuotationChargePicker *>(); };
    ASSERT_TRUE(waitUntil([&] { return picker() && !picker()->loading(); }));
    EXPECT_EQ(picker()->listed().size(), 2u);

    // "7" finds folio 7 and folio 17; the customer's name only one of them.
    ASSERT_TRUE(driver->type(u"quotationChargeFilter"_s, u"7"_s));
    EXPECT_EQ(picker()->listed().size(), 2u);
    ASSERT_TRUE(driver->type(u"quotationChargeFilter"_s, u"zzz"_s));
    EXPECT_TRUE(picker()->listed().empty());
    ASSERT_TRUE(driver->press(u"quotationChargeFilter"_s, Qt::Key_Return));
    EXPECT_FALSE(out->done); // Enter with nothing listed keeps the dialog open
    ASSERT_TRUE(driver->type(u"quotationChargeFilter"_s, u"hugo"_s));
    ASSERT_TRUE(driver->press(u"quotationChargeFilter"_s, Qt::Key_Return));
    // With one row left by the filter, Enter takes it and closes the dialog. Folio 17 shows that
    // the choice follows the filtered list.
    ASSERT_TRUE(waitUntil([&] { return out->done; }));
    ASSERT_TRUE(out->row);
    EXPECT_EQ(Core::number(*out->row, "folio"), 17);
}

TEST_F(QuotationScreens, CatalogPickerLinesShowTheKindNoteAndPrice)
{
    signInAs("admin");
    const std::string t = kDemoTenant;
    // The three rows cover the note's cases: both category and description, neither of them (one
    // NULL and one just spaces) with a price of zero, and a service with its minutes. They share
    // "Zeta", so one search finds these and leaves the rest of the catalog out.
    db->exec("INSERT INTO productos (tenant_id, nombre, categoria, descripcion, precio) VALUES ('" +
             t + "', 'Tornillo Zeta', 'Ferretería', 'Galvanizado', 2.5), ('" + t +
             "', 'Clavo Zeta', NULL, '  ', 0);"
             "INSERT INTO servicios (tenant_id, nombre, categoria, precio, duracion_minutos) "
             "VALUES ('" +
             t + "', 'Corte Zeta', 'Corte', 150, 30)");
    auto out = std::make_shared<Picked>();
    keepPick(pickCatalogLine(show(new QWidget), Customers::QuotationBackend(*backend), session),
             out);
    auto picker = [&] { return frame->findChild<CatalogLinePickerDialog *>(); };
    ASSERT_TRUE(waitUntil([&] { return picker() && picker()->finishedSearches() == 1; }));
    ASSERT_TRUE(driver->type(u"catalogLineSearch"_s, u"zeta"_s));
    // Every typed letter searches; the answer for the whole text ends on the list.
    auto *list = frame->findChild<QListWidget *>(u"catalogLineList"_s);
    // The number of searches is no use here, since there is one per letter and a short text finds
    // other rows. The wait is for the three expected rows instead.
    ASSERT_TRUE(waitUntil([&] { return list->count() == 3; }));

    // The name over its note (blank parts left out, a service's minutes added), the price at the
    // end; products and services in one name order.
    const auto lines = listLines(u"catalogLineList"_s);
    // "Clavo" before "Corte" before "Tornillo" puts the service between the two products, which
    // would not happen if each kind were listed apart. An empty QString equals a null one, so the
    // first note passes either way.
    const std::vector<std::array<QString, 3>> expected = {
        {u"Clavo Zeta"_s, QString(), u"$0.00"_s},
        {u"Corte Zeta"_s, u"Corte · 30 min"_s, u"$150.00"_s},
        {u"Tornillo Zeta"_s, u"Ferretería · Galvanizado"_s, u"$2.50"_s},
    };
    EXPECT_EQ(lines, expected);
    // A service and a product do not look alike.
    const auto image = [&](int row) { return list->item(row)->icon().pixmap(24).toImage(); };
    EXPECT_EQ(image(0), image(2));
    EXPECT_NE(image(0), image(1));
}

TEST_F(QuotationScreens, ChargePickerLinesShowFolioCustomerExpiryAndTotal)
{
    signInAs("cajero");
    quotation(7, "Rosa Pérez", 4500, 1);
    auto out = std::make_shared<Picked>();
    keepPick(pickQuotationToCharge(show(new QWidget), *backend, clock, session), out);
    auto picker = [&] { return frame->findChild<QuotationChargePicker *>(); };
    ASSERT_TRUE(waitUntil([&] { return picker() && !picker()->loading(); }));
    ASSERT_EQ(picker()->listed().size(), 1u);
    // The expiry in local time, as the backend sent it.
    const QString expiry =
        QDateTime::fromString(Core::text(picker()->listed()[0], "vence_en"), Qt::ISODateWithMs)
            .toLocalTime()
            .toString(u"dd/MM/yyyy"_s);
    // A date that can't be parsed gives an empty text, and the comparison below would then fail
    // with a less clear message.
    ASSERT_FALSE(expiry.isEmpty());
    // The folio is padded to four digits, so 7 becomes COT-0007, and 4500 is written with its
    // thousands separator and two decimals.
    const std::vector<std::array<QString, 3>> expected = {
        {u"COT-0007 · Rosa Pérez"_s, u"Vigente hasta "_s + expiry, u"$4,500.00"_s}};
    EXPECT_EQ(listLines(u"quotationChargeList"_s), expected);
}

} // namespace

// On a narrow window a row keeps its status and date whole: when it was made goes first, then
// what follows; only a width too small even for the status elides it.
TEST(QuotationRow, ANarrowRowKeepsTheStatusAndItsDateWhole)
{
    const QFont font;
    const QFontMetrics metrics(font);
    const QString valid = u"Hecha el 20/05/2025 · vigente hasta 19/06/2025"_s;
    const QString expired = u"Hecha el 20/05/2025 · venció el 19/06/2025 · se borra a los 7 días"_s;
    // Offers the subtitle exactly the width of `part`, plus 2 pixels to spare. The width is
    // measured with the same metrics that do the fitting, so the results don't depend on the font
    // of the machine.
    const auto fitted = [&](const QString &text, const QString &part) {
        return Customers::Ui::QuotationListDelegate::fittedSubtitle(
            text, metrics, metrics.horizontalAdvance(part) + 2);
    };
    EXPECT_EQ(fitted(valid, valid), valid);
    // The part before the first dot is dropped whole, with its separator, and what is left keeps
    // its small first letter.
    EXPECT_EQ(fitted(valid, u"vigente hasta 19/06/2025"_s), u"vigente hasta 19/06/2025"_s);
    EXPECT_EQ(fitted(expired, u"venció el 19/06/2025 · se borra a los 7 días"_s),
              u"venció el 19/06/2025 · se borra a los 7 días"_s);
    // Narrower still, the deletion notice goes as well, and the status with its date remains.
    EXPECT_EQ(fitted(expired, u"venció el 19/06/2025"_s), u"venció el 19/06/2025"_s);
    // Here even "vigente hasta 19/06/2025" doesn't fit, so the text is cut and ends in an
    // ellipsis.
    EXPECT_TRUE(fitted(valid, u"vigente"_s).endsWith(u"…"_s));
}
