// The expense tabs and the team panel against the stand-in over a real PostgreSQL.
#include "business/team/teambackend.h"
#include "business/ui/expenses/businessexpensestabs.h"
#include "business/ui/expenses/dailyexpensesscreen.h"
#include "business/ui/expenses/monthlyexpensesscreen.h"
#include "business/ui/expenses/supplypurchasesscreen.h"
#include "business/ui/team/teammemberspanel.h"
#include "catalog/equipment/equipmentinventory.h"
#include "catalog/ui/equipment/equipmentarticledelegate.h"
#include "core/format/money.h"

#include "dialoganswers.h"
#include "standinuitest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QTabWidget>
#include <QToolTip>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Core::Json;
using TestSupport::kDemoTenant;
using TestSupport::runTask;
using TestSupport::waitUntil;

namespace {

class BusinessStandIn : public TestSupport::StandInUiTest
{
protected:
    // Returns the page with its own type, so a test can create, show and keep it in one
    // expression.
    template <typename T>
    T *show(T *page)
    {
        navigator()->setHome(page);
        // Lets pending events run, so the page is laid out before the test touches it.
        TestSupport::settle();
        return page;
    }
    std::string sql(const std::string &query) const { return db->scalar(query); }
};

// The owner records a month's fixed expense, changes it, records today's expense and a supply
// purchase that also becomes an article; each list loads when its tab is first shown.
TEST_F(BusinessStandIn, OwnerRecordsTheBusinessExpenses)
{
    signInAs("admin");
    auto *tabs = show(new Business::Ui::BusinessExpensesTabs(
        Business::ExpenseBackend(*backend, *session), clock));
    QTabWidget *strip = tabs->tabs();
    // The tab texts are read by index below, so a wrong count ends the test here.
    ASSERT_EQ(strip->count(), 3);
    EXPECT_EQ(strip->tabText(0), u"Compra de insumos"_s);
    EXPECT_EQ(strip->tabText(1), u"Gastos mensuales"_s);
    EXPECT_EQ(strip->tabText(2), u"Gastos del día"_s);
    EXPECT_EQ(strip->currentIndex(), 0);
    ASSERT_TRUE(waitUntil([&] { return tabs->supplies()->finishedLoads() == 1; }));
    // The monthly tab hasn't been opened yet, so it must not have asked the server for anything.
    EXPECT_EQ(tabs->monthly()->finishedLoads(), 0);
    EXPECT_TRUE(tabs->supplies()->showsEmptyState());
    EXPECT_EQ(tabs->supplies()->emptyText(), u"Sin compras registradas."_s);

    strip->setCurrentIndex(1);
    auto *monthly = tabs->monthly();
    ASSERT_TRUE(waitUntil([&] { return monthly->finishedLoads() == 1; }));
    {
        // Answers are queued before the calls that open the dialogs and are used in order. A new
        // object in each block keeps its list of questions apart from the earlier ones.
        TestSupport::DialogAnswers answers;
        // The amount is typed as people write it, with the sign and the comma; the header below
        // shows it was read as 1500.
        answers.submitForm({{u"Concepto"_s, u"Renta"_s}, {u"Dinero destinado"_s, u"$1,500"_s}});
        // A zero amount is refused, so of the two submissions one row is left.
        answers.submitForm({{u"Concepto"_s, u"Luz"_s}, {u"Dinero destinado"_s, u"0"_s}});
        // No value means a new expense; passing a row edits that one.
        runTask(monthly->editMonthlyExpense(std::nullopt));
        runTask(monthly->editMonthlyExpense(std::nullopt));
        EXPECT_EQ(notice(), u"Escribe Concepto y un monto mayor a cero"_s);
    }
    ASSERT_EQ(monthly->list().rowCount(), 1);
    EXPECT_EQ(monthly->header()->text(), u"Gastos mensuales: "_s + Core::formatMoney(1500) +
                                             u" al mes (se suman a Egresos cada mes)"_s);
    // A copy, because editing changes the list it came from.
    const Json rent = monthly->list().row(0);
    {
        TestSupport::DialogAnswers answers;
        answers.submitForm({{u"Concepto"_s, u"Renta local"_s}, {u"Dinero destinado"_s, u"1800"_s}});
        runTask(monthly->editMonthlyExpense(rent));
        EXPECT_EQ(answers.asked(), QStringList{u"form: Gasto mensual"_s});
    }
    // Rows with no end date are those still running. Finding one, with the new name and amount,
    // shows that the edit left no second running expense that would count twice.
    EXPECT_EQ(sql("SELECT string_agg(concepto || ':' || monto, ',') FROM gastos_mensuales WHERE "
                  "hasta IS NULL AND tenant_id = '" +
                  std::string(kDemoTenant) + "'"),
              "Renta local:1800");
    {
        TestSupport::DialogAnswers answers;
        answers.confirmWith(true);
        // The question promises that this month still counts, while the list must drop the expense
        // at once.
        runTask(monthly->removeMonthlyExpense(monthly->list().row(0)));
        EXPECT_EQ(
            answers.asked(),
            QStringList{
                u"confirm: ¿Quitar \"Renta local\"? Este mes sí cuenta; deja de sumarse desde el próximo."_s});
    }
    EXPECT_EQ(monthly->list().rowCount(), 0);

    strip->setCurrentIndex(2);
    auto *daily = tabs->daily();
    ASSERT_TRUE(waitUntil([&] { return daily->finishedLoads() == 1; }));
    {
        TestSupport::DialogAnswers answers;
        answers.submitForm(
            {{u"Nombre"_s, u"Gas"_s}, {u"Monto"_s, u"300"_s}, {u"Notas (opcional)"_s, u""_s}});
        runTask(daily->addDailyExpense());
    }
    ASSERT_EQ(daily->list().rowCount(), 1);
    EXPECT_EQ(daily->header()->text(),
              u"Gastos de hoy: "_s + Core::formatMoney(300) + u" (se suman a Egresos)"_s);
    // A note left empty is stored as null, not as empty text.
    EXPECT_EQ(sql("SELECT count(*) FROM gastos_dia WHERE notas IS NULL AND nombre = 'Gas'"), "1");
    {
        // The line's remove mark names what it does.
        QListView *view = daily->view();
        // The remove mark is painted by the delegate and isn't a widget, so its place is worked
        // out from the rectangle of the line.
        const QRect mark = Catalog::Ui::EquipmentArticleDelegate::removeRect(
            view->visualRect(view->model()->index(0, 0)));
        // The event needs the point twice, in the viewport's coordinates and in the screen's.
        QHelpEvent tip(QEvent::ToolTip, mark.center(),
                       view->viewport()->mapToGlobal(mark.center()));
        // Item views get their tooltip events through the viewport. Sending is immediate, so the
        // text can be read on the next line.
        QCoreApplication::sendEvent(view->viewport(), &tip);
        EXPECT_EQ(QToolTip::text(), u"Borrar"_s);
    }

    // A supply purchase of 3 pieces for $300 that goes into the local articles.
    strip->setCurrentIndex(0);
    auto *supplies = tabs->supplies();
    // Running this to its end would block on the dialog, so the task is held while the fields are
    // filled in and finished after saving.
    auto adding = supplies->addSupplyPurchase();
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"supplyWhat"_s); }));
    driver->type(u"supplyWhat"_s, u"Gas LP"_s);
    driver->type(u"supplyAmount"_s, u"$300"_s);
    driver->find<QCheckBox>(u"supplyAddToArticles"_s)->setChecked(true);
    driver->type(u"supplyPieces"_s, u"3"_s);
    // 300 over 3 pieces is 100 each, worked out while typing and before anything is saved.
    EXPECT_EQ(driver->text(u"supplyUnitCost"_s), u"Costo por pieza: "_s + Core::formatMoney(100));
    driver->type(u"supplyPieces"_s, u"0"_s);
    driver->click(u"supplySave"_s); // 0 pieces: the dialog stays
    EXPECT_TRUE(driver->isShown(u"supplyWhat"_s));
    driver->type(u"supplyPieces"_s, u"3"_s);
    driver->click(u"supplySave"_s);
    // Finishes the held task; the notice and the reloaded list are checked after it.
    runTask(std::move(adding));
    EXPECT_EQ(notice(), u"Compra registrada en egresos y agregada a Artículos"_s);
    ASSERT_EQ(supplies->list().rowCount(), 1);
    EXPECT_EQ(supplies->header()->text(), u"Compras de insumos este mes: "_s +
                                              Core::formatMoney(300) + u" (se suman a Egresos)"_s);
    // The articles are loaded through the store for this tenant and line of business, which proves
    // the purchase reached the inventory and not just the expenses.
    const Catalog::EquipmentList articles = runTask(
        Catalog::loadEquipmentInventory(*store, QString::fromLatin1(kDemoTenant),
                                        Core::text(session->businessRow(), "giro_negocio")));
    const auto gas = std::find_if(articles.begin(), articles.end(), [](const Json &a) {
        return Core::text(a, "nombre") == u"Gas LP"_s;
    });
    // The iterator is dereferenced below, so a missing article has to end the test here.
    ASSERT_NE(gas, articles.end());
    EXPECT_EQ(Core::number(*gas, "cantidad"), 3);
    // The article keeps the price of one piece, 100, and not the 300 paid.
    EXPECT_EQ(Core::number(*gas, "precio"), 100);
}

// The owner's line is locked; a created account signs in with its password; an account is
// authorised by the e-mail as typed; roles change and members go.
TEST_F(BusinessStandIn, OwnerManagesTheTeam)
{
    signInAs("admin");
    auto *panel = show(new Business::Ui::TeamMembersPanel(
        Business::TeamBackend(*backend, QString::fromLatin1(kDemoTenant)), u"Equipo"_s));
    ASSERT_TRUE(waitUntil([&] { return panel->finishedLoads() == 1; }));
    // The owner comes first in the list, and the checks below rely on that position.
    ASSERT_GE(panel->members().size(), 1u);
    EXPECT_TRUE(Core::flag(panel->members()[0], "titular"));
    QWidget *owner = panel->findChild<QWidget *>(u"teamMember0"_s);
    ASSERT_TRUE(owner);
    // A plain label stands where other members have a role selector, so the owner's role can't be
    // changed from the line.
    EXPECT_TRUE(owner->findChild<QLabel *>(u"ownerRole"_s));
    EXPECT_FALSE(owner->findChild<QComboBox *>(u"memberRole"_s));

    const QString password = u"Contraseña (mínimo 10, letras y números)"_s;
    {
        // The first password is too short and is refused with its reason. The second has spaces
        // around it, and signing in below with the bare text shows that they are removed before
        // the account is made.
        TestSupport::DialogAnswers answers;
        answers.submitForm(
            {{u"Correo"_s, u"caja.nueva@x.com"_s}, {password, u"corta1"_s}, {u"Rol"_s, u"Caja"_s}});
        answers.submitForm({{u"Correo"_s, u"caja.nueva@x.com"_s},
                            {password, u" Caja123456 "_s},
                            {u"Rol"_s, u"Proveedor de servicio"_s}});
        runTask(panel->createTeamAccount());
        EXPECT_EQ(notice(), u"La contraseña debe tener al menos 10 caracteres."_s);
        runTask(panel->createTeamAccount());
        EXPECT_EQ(notice(), u"Correo creado y autorizado"_s);
    }
    EXPECT_EQ(sql("SELECT tu.rol FROM tenant_usuarios tu JOIN auth.users u ON u.id = tu.usuario_id "
                  "WHERE u.email = 'caja.nueva@x.com'"),
              "proveedor_servicio");
    // A second device on the same server, so signing in there leaves the owner's session on this
    // one alone.
    TestSupport::StandInDevice other(*server, clock);
    EXPECT_NO_THROW(other.signIn(u"caja.nueva@x.com"_s, u"Caja123456"_s));

    // Creates an account that is registered but belongs to no business, the state this form is
    // for. The low bcrypt cost keeps the hashing quick.
    db->exec("INSERT INTO auth.users (email, encrypted_password, email_confirmed_at) VALUES "
             "('ana@x.com', crypt('Ana1234567', gen_salt('bf', 4)), now())");
    {
        TestSupport::DialogAnswers answers;
        // The address is typed with capitals and still finds the lower-case account. The role is
        // given here by its key, while the form above takes a label.
        answers.submitForm(
            {{u"Correo (ya registrado)"_s, u"Ana@X.com"_s}, {u"Rol"_s, u"gerente"_s}});
        runTask(panel->authorizeExistingUser());
        EXPECT_EQ(notice(), u"Usuario autorizado"_s);
    }
    // Looks the member up afresh at each call and returns a copy, so a result taken before a
    // change would be out of date. Both returns spell out the optional type because the lambda's
    // return type is deduced.
    const auto memberOf = [&](const QString &email) {
        for (const Json &m : panel->members())
            if (Core::text(m, "email") == email)
                return std::optional<Json>(m);
        return std::optional<Json>();
    };
    // The result is dereferenced from here on, so a missing member must stop the test first.
    ASSERT_TRUE(memberOf(u"ana@x.com"_s));
    EXPECT_EQ(Core::text(*memberOf(u"ana@x.com"_s), "rol"), u"gerente"_s);
    runTask(panel->changeMemberRole(*memberOf(u"ana@x.com"_s), u"cajero"_s));
    EXPECT_EQ(Core::text(*memberOf(u"ana@x.com"_s), "rol"), u"cajero"_s);
    {
        TestSupport::DialogAnswers answers;
        answers.confirmWith(true);
        // The confirmation names the address; it is answered with yes, and the member must then be
        // gone from the reloaded list.
        runTask(panel->removeTeamMember(*memberOf(u"ana@x.com"_s)));
        EXPECT_EQ(answers.asked(), QStringList{u"confirm: ¿Quitar a ana@x.com del negocio?"_s});
    }
    EXPECT_FALSE(memberOf(u"ana@x.com"_s));
    // The owner's membership is refused even when asked for directly.
    runTask(panel->changeMemberRole(panel->members()[0], u"cajero"_s));
    EXPECT_EQ(notice(), u"El titular solo se cambia desde la administración del SaaS."_s);
    // The notice alone wouldn't prove the refusal; the role shown must still be the old one.
    EXPECT_EQ(Core::text(panel->members()[0], "rol"), u"admin"_s);
}

} // namespace
