// The operator console's "Negocios" against the stand-in, and its reads against a scripted server
// where their timing matters. The register choice and home shell are a fake here; the whole path
// through them is the end-to-end test's.
#include "business/ui/operator/consolebusinessdelegate.h"
#include "business/ui/operator/consolebusinessmodel.h"
#include "business/ui/operator/operatorconsole.h"

#include "scriptedserver.h"
#include "standinuitest.h"
#include "testapp.h"
#include "uitest.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Business::Ui::ConsoleBusinessDelegate;
using Business::Ui::ConsoleBusinessList;
using Business::Ui::ConsoleBusinessModel;
using Core::Json;
using TestSupport::kDemoTenant;
using TestSupport::waitUntil;

namespace {

// Remembers the businesses it was asked to open; opens nothing.
struct FakeOpening
{
    // The callback keeps a pointer to this object, so the fake has to stay in place for as long as
    // a list may call it. The other services keep their defaults.
    ConsoleBusinessList::Services services()
    {
        ConsoleBusinessList::Services s;
        // Nothing is awaited inside, so the business is already recorded when the call returns.
        // Answering true reports a successful opening, which the list follows with a reload.
        s.openBusiness = [this](QWidget *, Json business) -> QCoro::Task<bool> {
            opened.push_back(std::move(business));
            co_return true;
        };
        return s;
    }
    std::vector<Json> opened;
};

// Clicks the listed entry `row` at the point `where` gives for its rectangle.
void clickEntry(ConsoleBusinessList *list, int row, QPoint (*where)(const QRect &))
{
    // The rectangle is in the viewport's coordinates, so the click goes to the viewport and not to
    // the view around it.
    const QRect rect = list->view()->visualRect(list->model().index(row, 0));
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, where(rect));
}
// The point comes from the delegate's own geometry, so a change of layout moves the click along
// with the switch.
QPoint onSwitch(const QRect &rect)
{
    return ConsoleBusinessDelegate::switchRect(rect).center();
}
QPoint onButton(const QRect &rect)
{
    return ConsoleBusinessDelegate::openButtonRect(rect).center();
}
// Halfway across and 24 pixels down, a place that belongs to neither the switch nor the button, so
// the click counts as one on the entry itself.
QPoint onTitle(const QRect &rect)
{
    return rect.topLeft() + QPoint(rect.width() / 2, 24);
}

// How many pixels of `area` are within a few steps of `color`.
int pixelsNear(const QImage &image, const QRect &area, const QColor &color)
{
    // The distance is the sum of the three channel differences: 3 + 4 + 4 = 11 counts as near, 4 +
    // 4 + 4 = 12 does not. A QRect's right and bottom are its last pixels, hence the inclusive
    // loops. The area must lie inside the image.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            n += std::abs(p.red() - color.red()) + std::abs(p.green() - color.green()) +
                     std::abs(p.blue() - color.blue()) <
                 12;
        }
    return n;
}

// A business that is off shows its store icon grey and its switch off; one that is on, both in
// the scheme's primary colour.
TEST(ConsoleBusinessDelegate, AnInactiveBusinessIsPaintedGreyWithItsSwitchOff)
{
    Core::Ui::installTheme();
    ConsoleBusinessModel model;
    // The third row has null for its state and is expected to look like the one that is off.
    model.setRows(Json::parse(R"([{"nombre": "Uno", "giro_negocio": "spa", "activo": true},
                                  {"nombre": "Dos", "giro_negocio": "spa", "activo": false},
                                  {"nombre": "Tres", "giro_negocio": "spa", "activo": null}])"));
    ConsoleBusinessDelegate delegate;
    const QColor primary = Core::Ui::currentScheme().primary;
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 700, delegate.sizeHint(option, model.index(row, 0)).height());
        QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        // A plain white ground means that whatever primary colour is counted later was put there
        // by the delegate.
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(row, 0));
        // Painting has to be finished before the image's pixels are read.
        painter.end();
        // The square where the store icon is drawn. The icon fills just part of its 784 pixels, so
        // more than 20 in the primary colour are enough to call it lit.
        const QRect icon(16, 16, 28, 28);
        // Shrunk by four pixels on each side to count the inside of the switch and not its
        // surroundings.
        const QRect track = ConsoleBusinessDelegate::switchRect(option.rect).adjusted(4, 4, -4, -4);
        const bool on = row == 0;
        EXPECT_EQ(pixelsNear(image, icon, primary) > 20, on);
        EXPECT_EQ(pixelsNear(image, track, primary) > 100, on);
    }
}

// The demo business and a second one, "Estética Rosy", owned by rosy@correo.mx; the console shown
// to the demo's operator.
class OperatorConsoleTest : public TestSupport::StandInUiTest
{
protected:
    void SetUp() override
    {
        StandInUiTest::SetUp();
        // A skip in the base class returns from its own function alone; without this check the
        // set-up would go on with a database that may not be there.
        if (IsSkipped())
            return;
        db->exec(
            "INSERT INTO auth.users (id, email, encrypted_password, email_confirmed_at) VALUES "
            "('f0000000-0000-4000-8000-000000000001', 'rosy@correo.mx', "
            "crypt('Equipo123456', gen_salt('bf', 4)), now());"
            "INSERT INTO public.tenants (id, nombre, giro_negocio) VALUES "
            "('f0000000-0000-4000-8000-0000000000a2', 'Estética Rosy', 'spa');"
            "INSERT INTO public.tenant_usuarios (tenant_id, usuario_id, rol, titular) VALUES "
            "('f0000000-0000-4000-8000-0000000000a2', 'f0000000-0000-4000-8000-000000000001', "
            "'admin', true)");
        device->signIn(u"operador@vendalia.local"_s,
                       QString::fromLatin1(TestSupport::kDemoOwnerPassword));
        // The sign-in comes first because the console starts reading with the account that is
        // signed in.
        console = new Business::Ui::OperatorConsole(Business::OperatorBackend(*backend),
                                                    opening.services());
        navigator()->setHome(console);
        list = console->businessList();
        // Watches the model through the whole test; in this mode a broken model contract is logged
        // as a warning and does not abort the run.
        tester = std::make_unique<QAbstractItemModelTester>(
            &list->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        // The tests count on this state: row 0 is the demo business and row 1 the added one.
        ASSERT_TRUE(waitUntil([&] { return list->model().rowCount() == 2; }));
    }
    void TearDown() override
    {
        // The tester observes the list's model, so it goes before the window that holds the list
        // is torn down.
        tester.reset();
        StandInUiTest::TearDown();
    }

    QString title(int row) const { return list->model().index(row, 0).data().toString(); }
    bool active(int row) const
    {
        return list->model().index(row, 0).data(ConsoleBusinessModel::ActiveRole).toBool();
    }
    // The column name is pasted into the query as it is, so callers pass a literal. The value
    // comes back as PostgreSQL's text, "t" or "f" for a boolean.
    std::string stored(const char *column) const
    {
        return db->scalar(std::string("SELECT ") + column + " FROM public.tenants WHERE id = '" +
                          kDemoTenant + "'");
    }
    // Lets the calls a click started end.
    void settleCalls()
    {
        // For cases that leave nothing visible to wait for: it runs until the backend has no
        // request in flight.
        TestSupport::settleWhile([&] { return backend->requestsInFlight() > 0; });
    }

    FakeOpening opening;
    Business::Ui::OperatorConsole *console = nullptr;
    ConsoleBusinessList *list = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(OperatorConsoleTest, SearchListsMatchesWhileThePlaceholderCountsEveryBusiness)
{
    auto *tabs = driver->find<QTabWidget>(u"consoleTabs"_s);
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), u"Negocios"_s);
    EXPECT_EQ(console->title(), u"Administración del SaaS"_s);
    auto *search = driver->find<QLineEdit>(u"consoleSearch"_s);
    EXPECT_EQ(search->placeholderText(), u"Buscar entre los 2 negocios del sistema"_s);
    EXPECT_EQ(title(0), u"Abarrotes Demo · abarrotes"_s);
    EXPECT_EQ(title(1), u"Estética Rosy · spa"_s);

    // The terms cover the kind of business in another letter case, part of an owner's address for
    // either business, and a term without a match. The rows are read right after typing, with no
    // wait, so the filter has to work on the rows already loaded.
    for (const auto &[typed, listed] :
         {std::pair{u"SPA"_s, QStringList{u"Estética Rosy · spa"_s}},
          std::pair{u"rosy@corr"_s, QStringList{u"Estética Rosy · spa"_s}},
          std::pair{u"demo@vendalia"_s, QStringList{u"Abarrotes Demo · abarrotes"_s}},
          std::pair{u"nadie"_s, QStringList{}}}) {
        SCOPED_TRACE(typed.toStdString());
        driver->type(u"consoleSearch"_s, typed);
        QStringList shown;
        for (int row = 0; row < list->model().rowCount(); ++row)
            shown << title(row);
        EXPECT_EQ(shown, listed);
        EXPECT_EQ(search->placeholderText(), u"Buscar entre los 2 negocios del sistema"_s);
    }
}

TEST_F(OperatorConsoleTest, TurningTheSwitchOffSaysSoAndTheReloadShowsTheBusinessOff)
{
    // Taken before the click, so the wait below is for the reload that this click causes and not
    // for the first read.
    const int loads = list->completedLoads();
    clickEntry(list, 0, onSwitch);
    ASSERT_TRUE(waitUntil([&] { return notice() == u"Negocio dado de baja"_s; }));
    ASSERT_TRUE(waitUntil([&] { return list->completedLoads() == loads + 1; }));
    // Asking the table shows that the change was stored and not just painted.
    EXPECT_EQ(stored("activo"), "f");
    EXPECT_FALSE(active(0));
    EXPECT_TRUE(opening.opened.empty()) << "the switch also opened the business";

    // The same click now has to send the opposite value, which works because the reload brought
    // the new state into the row.
    clickEntry(list, 0, onSwitch);
    ASSERT_TRUE(waitUntil([&] { return notice() == u"Negocio activado"_s; }));
    ASSERT_TRUE(waitUntil([&] { return active(0); }));
    EXPECT_EQ(stored("activo"), "t");
}

// The business was deleted after the list was read: the switch's refusal is shown, and the reload
// that follows anyway no longer lists it.
TEST_F(OperatorConsoleTest, ARefusedSwitchSaysWhyAndTheReloadBringsTheStoredRows)
{
    // The row stays in the table and is just marked as deleted, while the list still shows it and
    // can be clicked.
    db->exec("UPDATE public.tenants SET eliminado_en = now() WHERE id = '" +
             std::string(kDemoTenant) + "'");
    clickEntry(list, 0, onSwitch);
    ASSERT_TRUE(waitUntil([&] { return notice() == u"El negocio no existe."_s; }));
    // The refusal is followed by a reload too: the two rows become one, and the added business
    // moves up to row 0.
    ASSERT_TRUE(waitUntil([&] { return list->model().rowCount() == 1; }));
    EXPECT_EQ(title(0), u"Estética Rosy · spa"_s);
}

TEST_F(OperatorConsoleTest, TheButtonAndTheEntryOpenTheBusinessAsItsMasterAccountThenReload)
{
    for (auto *where : {onButton, onTitle}) {
        const int loads = list->completedLoads();
        const std::size_t before = opening.opened.size();
        clickEntry(list, 1, where);
        ASSERT_TRUE(waitUntil([&] { return list->completedLoads() == loads + 1; }));
        // Exactly one opening per click. Stopping here on a mismatch also keeps back() from being
        // called on an empty vector.
        ASSERT_EQ(opening.opened.size(), before + 1);
        const Json &business = opening.opened.back();
        // What is handed over is more than the list's row: it names the business by tenant_id,
        // carries the owner's role although an operator is signed in, and includes a business
        // model that the fixture's insert never mentions.
        EXPECT_EQ(business["tenant_id"], "f0000000-0000-4000-8000-0000000000a2");
        EXPECT_EQ(business["nombre"], "Estética Rosy");
        EXPECT_EQ(business["rol"], "admin");
        EXPECT_EQ(business["modelo_negocio"], "servicio");
    }
    EXPECT_EQ(notice(), QString());
}

TEST_F(OperatorConsoleTest, ABusinessThatCannotBeOpenedOpensNothingAndSaysNothing)
{
    db->exec("UPDATE public.tenants SET eliminado_en = now() WHERE id = '" +
             std::string(kDemoTenant) + "'");
    const int loads = list->completedLoads();
    clickEntry(list, 0, onButton);
    // There is neither a notice nor a reload to wait for, so the checks below mean something just
    // because the calls have ended by then.
    settleCalls();
    EXPECT_TRUE(opening.opened.empty());
    EXPECT_EQ(list->completedLoads(), loads) << "a failed opening read the list again";
    EXPECT_EQ(notice(), QString());
}

// A one-row answer as the server would send it. The name is pasted in without escaping, so it must
// not contain quotes or backslashes.
QByteArray businessesNamed(const char *name)
{
    return QByteArray(R"([{"id": "t1", "nombre": ")") + name +
           R"(", "giro_negocio": "spa", "activo": true}])";
}

class OperatorConsoleReads : public UiTest
{
protected:
    void TearDown() override
    {
        // The window goes first, while the server and the client its list reads through still
        // exist; the client is released last.
        UiTest::TearDown();
        server.close();
        world.reset();
    }
    // The replies must be queued before this call, because showing the console sends its first
    // read. The returned list belongs to the console and is gone once another home is set.
    ConsoleBusinessList *showList()
    {
        world = std::make_unique<TestSupport::TestApp>(server.url());
        auto *console = new Business::Ui::OperatorConsole(
            Business::OperatorBackend(world->backend()), opening.services());
        navigator()->setHome(console);
        return console->businessList();
    }
    QString notice() const
    {
        // A notice that is no longer showing counts as none, so its old text cannot satisfy or
        // upset a check.
        return frame->notices()->isShowing() ? frame->notices()->text() : QString();
    }
    TestSupport::ScriptedServer server;
    std::unique_ptr<TestSupport::TestApp> world;
    FakeOpening opening;
};

// A refresh started while the first read is slow: the first answer, arriving last, is older than
// the one shown and must not put the old rows back.
TEST_F(OperatorConsoleReads, AnOlderAnswerArrivingLastIsDropped)
{
    TestSupport::ScriptedReply slow =
        TestSupport::ScriptedReply::json(200, businessesNamed("Viejo"));
    slow.delay = 600ms;
    server.enqueue(slow);
    server.enqueue(TestSupport::ScriptedReply::json(200, businessesNamed("Nuevo")));
    ConsoleBusinessList *list = showList();
    // The server gives out its replies in order. Refreshing after the first request has arrived
    // makes sure the slow reply goes to the older read and the quick one to the newer.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    list->reloadBusinessList();
    // A dropped answer counts as a completed load as well, so at two both reads are over and the
    // old rows have had their chance to come back.
    ASSERT_TRUE(waitUntil([&] { return list->completedLoads() == 2; }));
    ASSERT_EQ(list->model().rowCount(), 1);
    EXPECT_EQ(list->model().index(0, 0).data().toString(), u"Nuevo · spa"_s);
}

// The console can close while its read is pending; the late answer must not touch the dead list.
TEST_F(OperatorConsoleReads, ClosingTheConsoleWhileItReadsTouchesNothing)
{
    TestSupport::ScriptedReply slow = TestSupport::ScriptedReply::json(200, businessesNamed("Uno"));
    slow.delay = 200ms;
    server.enqueue(slow);
    showList();
    // The request has to be out before the console closes, otherwise there would be no late answer
    // to test.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    navigator()->setHome(new QWidget); // the console goes
    // The server having answered is not enough: the next wait lets the client receive and handle
    // that answer with the list already gone.
    EXPECT_TRUE(waitUntil([&] { return server.answered() == 1; }));
    TestSupport::settleWhile([&] { return world->backend().requestsInFlight() > 0; });
    EXPECT_EQ(notice(), QString());
}

TEST_F(OperatorConsoleReads, AFailedReadSaysWhyAndKeepsTheRows)
{
    server.enqueue(TestSupport::ScriptedReply::json(200, businessesNamed("Uno")));
    // The second read is refused, after the first has filled the list.
    server.enqueue(TestSupport::ScriptedReply::json(
        403, R"({"code": "42501", "message": "Solo para la administración del servicio."})"));
    ConsoleBusinessList *list = showList();
    ASSERT_TRUE(waitUntil([&] { return list->completedLoads() == 1; }));
    list->reloadBusinessList();
    // A failed read raises the count too, which makes it possible to wait for the failure.
    ASSERT_TRUE(waitUntil([&] { return list->completedLoads() == 2; }));
    EXPECT_FALSE(notice().isEmpty());
    ASSERT_EQ(list->model().rowCount(), 1);
    EXPECT_EQ(list->model().index(0, 0).data().toString(), u"Uno · spa"_s);
    // The total in the placeholder is kept along with the rows and does not fall to zero.
    EXPECT_EQ(list->searchField()->placeholderText(), u"Buscar entre los 1 negocios del sistema"_s);
}

} // namespace
