// The customers tab, the customer detail with payments on account and the customer picker against
// the stand-in over a real PostgreSQL.
#include "customersfixture.h"

#include "core/backend/query.h"
#include "core/errors/failures.h"
#include "core/errors/translate.h"
#include "customers/ui/customers/customerdetaildialog.h"
#include "customers/ui/customers/customerlistmodel.h"
#include "customers/ui/customers/customerpickerdialog.h"
#include "customers/ui/customers/customersscreen.h"
#include "customers/ui/customers/editcustomer.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QListView>
#include <QScrollArea>

using namespace CustomersTests;
using namespace Customers::Ui;
using namespace Qt::StringLiterals;
using Core::Json;
using TestSupport::runTask;
using TestSupport::waitUntil;

namespace {

// Outcome of a pick that runs while the test goes on, shared by the test and the coroutine waiting
// for the dialog. `done` tells a dialog still open from one closed without a choice, as `row` is
// empty in both cases.
struct Picked
{
    bool done = false;
    std::optional<Json> row;
};

// Both parameters are taken by value, so the coroutine holds them until the dialog answers, long
// after openPicker has returned. `done` is set last: whoever sees it true can read `row`.
QCoro::Task<> keepPick(QCoro::Task<std::optional<Json>> picking, std::shared_ptr<Picked> out)
{
    out->row = co_await picking;
    out->done = true;
}

class CustomersFlows : public CustomersStandIn
{
protected:
    // Opens the picker over an empty home page and returns at once with the still pending result.
    // Sign in first and add any customers the opening list should show, because the picker
    // searches as soon as it opens.
    std::shared_ptr<Picked> openPicker()
    {
        auto out = std::make_shared<Picked>();
        auto *page = show(new QWidget);
        keepPick(pickCustomer(page, Customers::CustomerBackend(*backend), session), out);
        // The search made on opening must be counted before a test types, or searchFor would start
        // from a number that is still about to rise. EXPECT is used because ASSERT needs a
        // function returning void.
        EXPECT_TRUE(waitUntil([&] { return picker() && picker()->finishedSearches() == 1; }));
        return out;
    }
    // Null while no picker exists under the frame, so waits for a dialog to appear test the
    // pointer before using it. The same holds for detail().
    CustomerPickerDialog *picker() const { return frame->findChild<CustomerPickerDialog *>(); }
    CustomerDetailDialog *detail() const { return frame->findChild<CustomerDetailDialog *>(); }
    // Types into the picker's search and waits for that search's answer.
    void searchFor(const QString &text)
    {
        // One search per change of the text: clearing it (when it held something) and each
        // character.
        const int changes =
            int(text.size()) + (driver->text(u"customerSearch"_s).isEmpty() ? 0 : 1);
        // Read before typing, since searches may finish while the keys go in. Typing "ana" into
        // the empty field adds 3 searches; replacing it with the nine characters of "(5587)65%"
        // adds 10, one of them for the clearing.
        const int before = picker()->finishedSearches();
        driver->type(u"customerSearch"_s, text);
        ASSERT_TRUE(waitUntil([&] { return picker()->finishedSearches() == before + changes; }));
    }
    // The customers tab with its first load done, then the detail of `name` opened from it.
    CustomersScreen *openTab()
    {
        auto *screen = show(new CustomersScreen(Customers::CustomerBackend(*backend), session));
        EXPECT_TRUE(waitUntil([&] { return screen->finishedLoads() == 1; }));
        return screen;
    }
    // Needs the tab already loaded, as the row is looked up in the names it shows. The wait for a
    // first finished load counts from a newly opened detail.
    void openDetail(CustomersScreen *screen, const QString &name)
    {
        // indexOf gives -1 for a name that is not in the list, and the next line then stops before
        // anything is clicked.
        const int row = int(shownNames(screen->customers()).indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        clickLine(driver->find<QListView>(u"customersList"_s), row);
        ASSERT_TRUE(waitUntil([&] { return detail() && detail()->finishedLoads() == 1; }));
    }
    // Writes the balance straight into the database, so a screen that is already loaded shows it
    // only after its next load. `amount` goes into the statement unquoted, as a number.
    void owes(const char *id, const char *amount)
    {
        db->exec(std::string("UPDATE clientes SET saldo_credito = ") + amount + " WHERE id = '" +
                 id + "'");
    }
    // Sets no phone, which the filter test relies on: this customer must not match a search for
    // digits.
    void addInactive(const char *name)
    {
        db->exec(std::string("INSERT INTO clientes (tenant_id, nombre, activo) VALUES ('") +
                 kDemoTenant + "', '" + name + "', false)");
    }
    // Pays `amount` from the open detail and waits for the detail's reload after it.
    void pay(TestSupport::DialogAnswers &answers, const QString &amount)
    {
        // The count is taken before the click so that exactly one further load is awaited. A
        // refused payment reloads the detail too, which lets the refusal test use this helper as
        // well.
        const int loads = detail()->finishedLoads();
        // The answer is queued before the button is pressed, so it is ready when the form opens.
        answers.submitForm({{u"Monto"_s, amount}});
        driver->click(u"customerPayButton"_s);
        ASSERT_TRUE(waitUntil([&] { return detail()->finishedLoads() == loads + 1; }));
    }
};

TEST_F(CustomersFlows, PickerFindsActiveCustomersOnlyAndEnterTakesTheFirst)
{
    signInAs("cajero");
    // Shares its first name with the active customer added next, so the search for "ana" can tell
    // them apart only by `activo`.
    addInactive("Ana Inactiva");
    db->exec(std::string("INSERT INTO clientes (tenant_id, nombre) VALUES ('") + kDemoTenant +
             "', 'Ana Activa')");
    auto picked = openPicker();
    EXPECT_EQ(shownNames(picker()->found()),
              (QStringList{u"Ana Activa"_s, u"Jorge Hernández"_s, u"Rosa Martínez"_s}));

    searchFor(u"ana"_s);
    EXPECT_EQ(shownNames(picker()->found()), QStringList{u"Ana Activa"_s})
        << "inactive customers are never found";
    EXPECT_EQ(picker()->found().index(0, 0).data(CustomerListModel::SubtitleRole).toString(),
              QString());

    // Without the brackets and the percent sign this reads 558765, the first six digits of
    // 5587654321.
    searchFor(u"(5587)65%"_s); // found by phone, the phone under the name
    ASSERT_EQ(shownNames(picker()->found()), QStringList{u"Jorge Hernández"_s});
    EXPECT_EQ(picker()->found().index(0, 0).data(CustomerListModel::SubtitleRole).toString(),
              u"5587654321"_s);

    // Enter is pressed in the search field with no line selected by the test, so the pick has to
    // come from the first row found.
    driver->press(u"customerSearch"_s, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return picked->done; }));
    ASSERT_TRUE(picked->row);
    EXPECT_EQ((*picked->row)["id"], kJorge);
    // The caller gets the whole row, not just the name and phone on display. contains() asks only
    // for the key, so a null value passes.
    for (const char *key :
         {"tenant_id", "telefono", "email", "limite_credito", "saldo_credito", "activo"})
        EXPECT_TRUE(picked->row->contains(key)) << key;
    // dump() compares the JSON text: a string would come out with quotes around it and fail, where
    // a looser comparison could pass.
    EXPECT_EQ((*picked->row)["puntos"].dump(), "0") << "points as the backend sends them";
}

TEST_F(CustomersFlows, EnterWithNothingFoundDoesNothing)
{
    signInAs("cajero");
    auto picked = openPicker();
    searchFor(u"zzz"_s);
    ASSERT_EQ(picker()->found().rowCount(), 0);
    driver->press(u"customerSearch"_s, Qt::Key_Return);
    // There is no event to wait for when nothing should happen, so pending work is run through
    // before checking that the pick is still open.
    device->settle();
    EXPECT_FALSE(picked->done);
    driver->click(u"customerPickerCancel"_s);
    ASSERT_TRUE(waitUntil([&] { return picked->done; }));
    // Cancelling finishes the pick with an empty row, the case `done` exists to show.
    EXPECT_FALSE(picked->row);
}

TEST_F(CustomersFlows, NuevoInThePickerChoosesTheNewCustomerAndCancelKeepsThePickerOpen)
{
    signInAs("cajero");
    TestSupport::DialogAnswers answers;
    auto picked = openPicker();

    answers.cancelForm();
    driver->click(u"customerPickerNew"_s);
    // No pending answer means the form has taken the cancellation. Settling afterwards gives a
    // pick that ended by mistake the time to show itself.
    ASSERT_TRUE(waitUntil([&] { return answers.pending() == 0; }));
    device->settle();
    EXPECT_FALSE(picked->done);
    EXPECT_TRUE(driver->isShown(u"customerPicker"_s));

    // A cashier's form is filled without a credit limit, and the empty email is expected back as
    // null rather than as an empty text.
    answers.submitForm({{u"Nombre"_s, u"Lucía Pérez"_s},
                        {u"Teléfono"_s, u"5599887766"_s},
                        {u"Email"_s, QString()}});
    driver->click(u"customerPickerNew"_s);
    ASSERT_TRUE(waitUntil([&] { return picked->done; }));
    ASSERT_TRUE(picked->row);
    EXPECT_EQ((*picked->row)["nombre"], "Lucía Pérez");
    EXPECT_TRUE((*picked->row)["email"].is_null());
    EXPECT_EQ((*picked->row)["limite_credito"].dump(), "0")
        << "a cashier leaves the limit to the backend";
    const std::string id = (*picked->row)["id"].get<std::string>();
    // Looked up by the id of the picked row, which ties what the caller received to what was
    // stored.
    EXPECT_EQ(db->scalar("SELECT nombre || ' ' || telefono FROM clientes WHERE id = '" + id + "'"),
              "Lucía Pérez 5599887766");
    EXPECT_EQ(answers.asked(), (QStringList{u"form: Nuevo cliente"_s, u"form: Nuevo cliente"_s}));
}

TEST_F(CustomersFlows, TabListsInactiveCustomersAndMarksDebts)
{
    signInAs("admin");
    addInactive("Berta Baja");
    owes(kRosa, "350");
    CustomersScreen *screen = openTab();
    const CustomerListModel &list = screen->customers();
    // Watches the view's model for the rest of the test, through the reload and both filters, and
    // aborts on the first inconsistency.
    QAbstractItemModelTester tester(screen->view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(shownNames(list),
              (QStringList{u"Berta Baja"_s, u"Jorge Hernández"_s, u"Rosa Martínez"_s}));
    EXPECT_EQ(list.index(2, 0).data(CustomerListModel::DebtRole).toString(), u"Debe $350.00"_s);
    EXPECT_EQ(list.index(2, 0).data(CustomerListModel::SubtitleRole).toString(), u"5512345678"_s);
    EXPECT_EQ(list.index(1, 0).data(CustomerListModel::DebtRole).toString(), QString());

    // F5 reads the list again, as the refresh button does.
    owes(kRosa, "0");
    driver->press(u"customersList"_s, Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return screen->finishedLoads() == 2; }));
    EXPECT_EQ(list.index(2, 0).data(CustomerListModel::DebtRole).toString(), QString());

    // No wait follows the typing: the filter has to work at once on the rows already loaded.
    // Capitals also show that case is ignored.
    driver->type(u"customersFilter"_s, u"ROSA"_s);
    EXPECT_EQ(shownNames(list), QStringList{u"Rosa Martínez"_s});
    driver->type(u"customersFilter"_s, u"55"_s);
    EXPECT_EQ(list.rowCount(), 2) << "phones match; the customer without one does not";
}

TEST_F(CustomersFlows, WithoutTheBackendTheTabShowsTheKeptCopyWithoutANotice)
{
    signInAs("admin");
    CustomersScreen *screen = openTab();
    ASSERT_EQ(screen->customers().rowCount(), 2);
    server->stop();
    driver->click(u"customersRefresh"_s);
    // A load that cannot reach the server still counts as finished. The wait is given 15 seconds
    // instead of the default.
    ASSERT_TRUE(waitUntil([&] { return screen->finishedLoads() == 2; }, 15s));
    EXPECT_EQ(screen->customers().rowCount(), 2);
    EXPECT_EQ(notice(), QString());
}

TEST_F(CustomersFlows, PaymentsOnAccountLowerTheBalanceUntilAbonarGoes)
{
    signInAs("cajero");
    owes(kRosa, "300");
    TestSupport::DialogAnswers answers;
    CustomersScreen *screen = openTab();
    openDetail(screen, u"Rosa Martínez"_s);
    EXPECT_EQ(driver->text(u"customerCredit"_s),
              u"Crédito: debe $300.00 de $1,000.00 · Puntos: 0"_s);
    ASSERT_TRUE(driver->isShown(u"customerPayButton"_s));

    // One amount is typed with the currency sign and the next without; both must be read. The
    // balance goes 300 - 100 = 200, then 200 - 200 = 0.
    pay(answers, u"$100"_s);
    EXPECT_EQ(notice(), u"Abono registrado"_s);
    EXPECT_EQ(driver->text(u"customerCredit"_s),
              u"Crédito: debe $200.00 de $1,000.00 · Puntos: 0"_s);
    EXPECT_TRUE(driver->isShown(u"customerPayButton"_s));

    pay(answers, u"200"_s);
    EXPECT_EQ(driver->text(u"customerCredit"_s), u"Crédito: debe $0.00 de $1,000.00 · Puntos: 0"_s);
    EXPECT_FALSE(driver->isShown(u"customerPayButton"_s)) << "nothing is owed any more";
    EXPECT_EQ(balanceOf(kRosa), "0");
    // Each form title carries the balance at the moment it opened, so the second one proves the
    // detail had taken in the first payment.
    EXPECT_EQ(answers.asked(),
              (QStringList{u"form: Abono (saldo $300.00)"_s, u"form: Abono (saldo $200.00)"_s}));
    // Taken at the session's register.
    EXPECT_EQ(db->scalar(std::string("SELECT count(*) FROM privado.abonos WHERE caja_id = '") +
                         kDemoRegister + "'"),
              "2");

    // Closing the detail reloads the tab: the debt mark is gone.
    driver->click(u"customerCloseButton"_s);
    // The tab loaded once on opening, so a count of exactly 2 also shows that the two payments did
    // not reload it themselves.
    ASSERT_TRUE(waitUntil([&] { return screen->finishedLoads() == 2; }));
    EXPECT_EQ(screen->customers().index(1, 0).data(CustomerListModel::DebtRole).toString(),
              QString());
}

TEST_F(CustomersFlows, EditarInTheDetailShowsTheSavedRow)
{
    signInAs("gerente");
    TestSupport::DialogAnswers answers;
    openDetail(openTab(), u"Jorge Hernández"_s);
    EXPECT_FALSE(driver->isShown(u"customerPayButton"_s)) << "nothing owed, no Abonar";
    EXPECT_EQ(driver->text(u"customerPurchases"_s), u"—"_s);

    // A manager's form includes the credit limit, and the comma in "2,500" is read as a thousands
    // separator.
    answers.submitForm({{u"Nombre"_s, u"Jorge Hernández Ruiz"_s},
                        {u"Teléfono"_s, u"5587654321"_s},
                        {u"Email"_s, u"jorge@correo.mx"_s},
                        {u"Límite de crédito"_s, u"2,500"_s}});
    driver->click(u"customerEditButton"_s);
    // Waits for the new title rather than for a load count; the other lines are read once the
    // saved name is on display.
    ASSERT_TRUE(waitUntil(
        [&] { return driver->text(u"customerDetailTitle"_s) == u"Jorge Hernández Ruiz"_s; }));
    EXPECT_EQ(driver->text(u"customerContact"_s), u"5587654321 · jorge@correo.mx"_s);
    EXPECT_EQ(driver->text(u"customerCredit"_s), u"Crédito: debe $0.00 de $2,500.00 · Puntos: 0"_s);
    // The form was titled before saving, so it still carries the old name.
    EXPECT_EQ(answers.asked(), QStringList{u"form: Editar Jorge Hernández"_s});
}

TEST_F(CustomersFlows, RefusedPaymentsShowTheBackendsSentenceAndChangeNothing)
{
    signInAs("cajero");
    owes(kRosa, "300");
    TestSupport::DialogAnswers answers;
    openDetail(openTab(), u"Rosa Martínez"_s);
    struct Case
    {
        QString amount;
        QString shown;
    };
    // With 300 owed, 300.01 is the smallest excess in cents, while zero and a negative amount
    // share one sentence. The cases run in the same open detail, so each refusal must leave it
    // ready for the next payment.
    const Case cases[] = {{u"-5"_s, u"El abono debe ser mayor a cero."_s},
                          {u"0"_s, u"El abono debe ser mayor a cero."_s},
                          {u"300.01"_s, u"El abono es mayor que lo que debe el cliente."_s}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount.toStdString());
        pay(answers, c.amount);
        EXPECT_EQ(notice(), c.shown);
        EXPECT_EQ(balanceOf(kRosa), "300");
        EXPECT_TRUE(driver->isShown(u"customerPayButton"_s));
    }
}

TEST_F(CustomersFlows, ACashiersCreditLimitWriteIsRefusedAndTheFormLeavesItAlone)
{
    signInAs("cajero");
    // A limit other than Jorge's usual 0, so that a form resetting it to zero would be noticed at
    // the end.
    db->exec(std::string("UPDATE clientes SET limite_credito = 700 WHERE id = '") + kJorge + "'");

    // Straight to the REST interface, past the form.
    Backend::Query sneaky(u"clientes"_s);
    sneaky.update(Json{{"tenant_id", kDemoTenant}, {"limite_credito", 5000}})
        .eq(u"id"_s, kJorge)
        .select(u"*"_s)
        .single();
    try {
        runTask(backend->run(sneaky));
        // Reached only if the write is accepted. An exception of another type is not caught below
        // and fails the test as well.
        ADD_FAILURE() << "the write went through";
    } catch (const Core::BackendError &error) {
        EXPECT_EQ(Core::translateBackendError(error),
                  u"Solo el correo maestro o el gerente cambian el límite de crédito."_s);
    }

    TestSupport::DialogAnswers answers;
    answers.submitForm({{u"Nombre"_s, u"Jorge H."_s},
                        {u"Teléfono"_s, QString()},
                        {u"Email"_s, u"jorge@correo.mx"_s}});
    auto *page = show(new QWidget);
    // Read after the refused write and handed over as the row to edit; called without a row,
    // editCustomer creates a customer instead.
    const Json jorge = runTask(
        backend->run(Backend::Query(u"clientes"_s).select(u"*"_s).eq(u"id"_s, kJorge).single()));
    const std::optional<Json> saved =
        runTask(editCustomer(page, Customers::CustomerBackend(*backend), session, jorge));
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["nombre"], "Jorge H.");
    EXPECT_TRUE((*saved)["telefono"].is_null()) << "a cleared phone erases the old one";
    // Still 700: neither the refused 5000 nor the cashier's save has touched it.
    EXPECT_EQ((*saved)["limite_credito"].dump(), "700");
    EXPECT_EQ(answers.asked(), QStringList{u"form: Editar Jorge Hernández"_s});
}

TEST_F(CustomersFlows, AManagerSetsTheLimitAndANonAmountSavesNothing)
{
    signInAs("gerente");
    TestSupport::DialogAnswers answers;
    auto *page = show(new QWidget);
    answers.submitForm({{u"Nombre"_s, u"Doña Rosa"_s},
                        {u"Teléfono"_s, QString()},
                        {u"Email"_s, QString()},
                        {u"Límite de crédito"_s, u"$ 1,500.50"_s}});
    const std::optional<Json> created =
        runTask(editCustomer(page, Customers::CustomerBackend(*backend), session));
    ASSERT_TRUE(created);
    // The sign, the space and the comma are dropped in reading "$ 1,500.50", and as a JSON number
    // it loses the final zero.
    EXPECT_EQ((*created)["limite_credito"].dump(), "1500.5");

    answers.submitForm({{u"Nombre"_s, u"Otro"_s},
                        {u"Teléfono"_s, QString()},
                        {u"Email"_s, QString()},
                        {u"Límite de crédito"_s, u"abc"_s}});
    EXPECT_FALSE(runTask(editCustomer(page, Customers::CustomerBackend(*backend), session)));
    EXPECT_EQ(notice(), u"\"abc\" no es un monto válido; no se guardó."_s);
    // Asks the database too, since an empty result alone would not prove that nothing was stored.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM clientes WHERE nombre = 'Otro'"), "0");
}

// In a 480-pixel window the detail takes the width the dialog has: the credit line and every other
// line wrap inside it, none runs out past its side.
TEST_F(CustomersFlows, TheDetailWrapsItsLinesInANarrowWindow)
{
    signInAs("gerente");
    owes(kRosa, "300");
    // Resized before the detail opens, so the dialog is laid out for the narrow width from the
    // start.
    frame->resize(480, 600);
    openDetail(openTab(), u"Rosa Martínez"_s);
    auto *scroll = driver->find<QScrollArea>(u"customerDetailScroll"_s);
    ASSERT_NE(scroll, nullptr);
    // Collects the texts of visible labels that break one of three rules: inside the window, right
    // edge within the scroll area's viewport, and tall enough for their text wrapped at their
    // width. An empty list means every line fits.
    const auto outOfSight = [&] {
        QStringList out;
        // One pixel of tolerance at the right and bottom: a frame 480 wide covers columns 0 to
        // 479, and this allows 480.
        const QRect window = frame->rect().adjusted(0, 0, 1, 1);
        for (const QLabel *label : scroll->widget()->findChildren<QLabel *>()) {
            const QRect shown(label->mapTo(frame.get(), QPoint(0, 0)), label->size());
            if (label->isVisibleTo(scroll) &&
                (!window.contains(shown) ||
                 label->mapTo(scroll->viewport(), QPoint(label->width(), 0)).x() >
                     scroll->viewport()->width() ||
                 label->height() < label->heightForWidth(label->width())))
                out << label->text();
        }
        return out;
    };
    // Wrapping can take several layout passes, so the check is repeated until nothing is left
    // over. On failure the remaining texts are printed.
    EXPECT_TRUE(waitUntil([&] { return outOfSight().isEmpty(); }))
        << outOfSight().join(u" | "_s).toStdString();
    EXPECT_EQ(driver->text(u"customerCredit"_s),
              u"Crédito: debe $300.00 de $1,000.00 · Puntos: 0"_s);
}

} // namespace
