#include "catalog/promotions/promotionsbackend.h"
#include "catalog/ui/promotions/promotionlistmodel.h"
#include "catalog/ui/promotions/promotionrowdelegate.h"
#include "catalog/ui/promotions/promotionsscreen.h"
#include "core/errors/failures.h"
#include "sale/cart/cartline.h"
#include "sale/cart/promotionengine.h"

#include "dialoganswers.h"
#include "promotionsfixture.h"
#include "tablelock.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

using namespace PromotionsTests;
using namespace Qt::StringLiterals;

namespace {

// Clicks line `row` of the promotions list inside `part` of it (none: left of the line's middle).
void clickLine(Catalog::Ui::PromotionsScreen &screen, int row, QRect (*part)(const QRect &))
{
    QListView *view = screen.view();
    const QRect line = view->visualRect(view->model()->index(row, 0));
    const QPoint at =
        part ? part(line).center() : QPoint(line.center().x() - 60, line.center().y());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

// The result points into the screen's current list, so it must not be kept across a reload. It is
// null when no name matches, and the first match wins among duplicates.
const Sale::PromotionRecord *findPromotion(const Catalog::Ui::PromotionsScreen &screen,
                                           const QString &name)
{
    for (const auto &p : screen.data().promotions)
        if (p.name() == name)
            return &p;
    return nullptr;
}

// Picks today in the date picker the button opens.
void pickToday(TestSupport::WidgetDriver &driver, const QString &button, PromotionsStandIn &test)
{
    ASSERT_TRUE(driver.click(button));
    ASSERT_TRUE(test.waitForDialog(u"datePickerDialog"_s));
    ASSERT_TRUE(driver.click(u"datePickerAccept"_s));
    ASSERT_TRUE(test.waitForDialog(u"promotionEditorDialog"_s));
    TestSupport::settle(); // the picker's cover goes with the next deferred delete
}

} // namespace

// A manager's whole round: a starter of the business type saved with its dates, edited, switched
// off; the register's engine applies what was saved.
TEST_F(PromotionsStandIn, ManagerCreatesFromATemplateEditsAndSwitchesOff)
{
    db->exec("UPDATE tenants SET giro_negocio = 'barberia' WHERE id = '" +
             std::string(kDemoTenant) + "'");
    signInAs("admin");
    auto *screen = showScreen();
    EXPECT_EQ(screen->data().promotions.size(), 3u);

    ASSERT_TRUE(driver->click(u"newPromotionButton"_s));
    ASSERT_TRUE(waitForDialog(u"templatePickerDialog"_s));
    EXPECT_EQ(driver->text(u"template0"_s).section(u'\n', 0, 0), u"Martes del cliente"_s);
    ASSERT_TRUE(driver->click(u"template2"_s)); // "Descuento estudiante": 15 % on everything
    ASSERT_TRUE(waitForDialog(u"promotionEditorDialog"_s));
    EXPECT_EQ(driver->text(u"promoName"_s), u"Descuento estudiante"_s);

    // Saving without dates lists both messages and keeps the editor open.
    ASSERT_TRUE(driver->click(u"promoSave"_s));
    EXPECT_EQ(driver->text(u"promoDatesProblem"_s),
              u"La fecha de inicio es obligatoria\nLa fecha de fin es obligatoria"_s);
    ASSERT_TRUE(dialogShown(u"promotionEditorDialog"_s));
    pickToday(*driver, u"promoStart"_s, *this);
    pickToday(*driver, u"promoEnd"_s, *this);
    const int loads = screen->finishedLoads();
    ASSERT_TRUE(driver->click(u"promoSave"_s));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return screen->finishedLoads() > loads; }));
    EXPECT_EQ(notice(), u"Promoción guardada"_s);
    const Sale::PromotionRecord *created = findPromotion(*screen, u"Descuento estudiante"_s);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(
        db->scalar("SELECT valor || ' ' || aplica || ' ' || activa FROM promociones WHERE nombre = "
                   "'Descuento estudiante'"),
        "15.0 todo true");

    // Edit: the row's menu opens the stored row; the new value replaces the old one.
    const int beforeEdit = screen->finishedLoads();
    screen->runMenuChoice(*created, u"editar"_s);
    ASSERT_TRUE(waitForDialog(u"promotionEditorDialog"_s));
    ASSERT_TRUE(driver->type(u"promoValue"_s, u"25"_s));
    ASSERT_TRUE(driver->click(u"promoSave"_s));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return screen->finishedLoads() > beforeEdit; }));
    EXPECT_EQ(db->scalar("SELECT valor FROM promociones WHERE nombre = 'Descuento estudiante'"),
              "25.0");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM promociones"), "4");

    // The register's engine applies the saved promotion to any line.
    created = findPromotion(*screen, u"Descuento estudiante"_s);
    ASSERT_NE(created, nullptr);
    Sale::PromotionEngine engine({*created});
    Sale::CartLine line;
    line.kind = Sale::LineKind::Product;
    line.itemId = u"cualquiera"_s;
    line.promotionKey = line.itemId;
    line.unitPrice = line.listPrice = 100;
    line.quantity = 1;
    std::vector<Sale::CartLine> lines{line};
    engine.apply(lines, clock.now().toLocalTime(), std::nullopt);
    ASSERT_TRUE(lines[0].appliedPromotion.has_value());
    EXPECT_DOUBLE_EQ(lines[0].promotionDiscount, 25.0);

    // Switch off from the row.
    int row = -1;
    for (int i = 0; i < int(screen->data().promotions.size()); ++i)
        if (screen->data().promotions[std::size_t(i)].name() == u"Descuento estudiante"_s)
            row = i;
    ASSERT_GE(row, 0);
    QAbstractItemModel *listed = screen->view()->model();
    QAbstractItemModelTester tester(listed, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(listed->index(row, 0).data(Catalog::Ui::PromotionListModel::ActiveRole).toBool());
    const int beforeSwitch = screen->finishedLoads();
    clickLine(*screen, row, &Catalog::Ui::PromotionRowDelegate::switchRect);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return screen->finishedLoads() > beforeSwitch; }));
    EXPECT_EQ(db->scalar("SELECT activa FROM promociones WHERE nombre = 'Descuento estudiante'"),
              "f");
    EXPECT_FALSE(listed->index(row, 0).data(Catalog::Ui::PromotionListModel::InForceRole).toBool());
}

// A promotion a sale refers to cannot be deleted: it is switched off and stays listed; one nobody
// refers to is deleted.
TEST_F(PromotionsStandIn, DeletingAPromotionUsedInSalesSwitchesItOff)
{
    signInAs("admin");
    // One sale of 10 with a discount of 1, whose only line names the dairy promotion in
    // promocion_id. That reference is what makes this promotion a used one, while "Papas 3x2" has
    // none.
    db->exec(
        std::string("INSERT INTO ventas (id, tenant_id, sucursal_id, usuario_id, origen, "
                    "creado_en, subtotal, "
                    "descuento, total, pagado) VALUES ('f0000000-0000-4000-8000-000000000001', '") +
        kDemoTenant + "', '" + kDemoBranch +
        "', 'd0000000-0000-4000-8000-000000000001', 'online', now(), 10, 1, 9, 9);"
        "INSERT INTO venta_detalle (venta_id, tenant_id, orden, descripcion, cantidad, "
        "precio_unitario, "
        "importe, promocion_id) VALUES ('f0000000-0000-4000-8000-000000000001', '" +
        kDemoTenant + "', 1, 'Leche', 1, 10, 9, '" + kDairyPromotion + "')");
    auto *screen = showScreen();
    const Sale::PromotionRecord *dairy = findPromotion(*screen, u"10% en lácteos"_s);
    const Sale::PromotionRecord *chips = findPromotion(*screen, u"Papas 3x2"_s);
    ASSERT_TRUE(dairy && chips);
    // Copies, because the first deletion reloads the list and would leave both pointers aimed at
    // old data.
    const Sale::PromotionRecord dairyCopy = *dairy;
    const Sale::PromotionRecord chipsCopy = *chips;

    TestSupport::DialogAnswers answers;
    // The answers are used up in order: yes for the dairy promotion, yes for the chips, no for the
    // last attempt.
    answers.confirmWith(true).confirmWith(true).confirmWith(false);
    TestSupport::runTask(screen->deletePromotion(dairyCopy));
    EXPECT_EQ(notice(), u"Ya se usó en ventas: se desactivó en lugar de eliminarla"_s);
    EXPECT_EQ(db->scalar(std::string("SELECT activa FROM promociones WHERE id = '") +
                         kDairyPromotion + "'"),
              "f");
    // Still listed though inactive: switching off keeps the row, and with it the sale's reference.
    EXPECT_NE(findPromotion(*screen, u"10% en lácteos"_s), nullptr);

    TestSupport::runTask(screen->deletePromotion(chipsCopy));
    EXPECT_EQ(notice(), u"Promoción eliminada"_s);
    EXPECT_EQ(findPromotion(*screen, u"Papas 3x2"_s), nullptr);

    // "No" deletes nothing.
    const auto before = screen->data().promotions.size();
    TestSupport::runTask(screen->deletePromotion(screen->data().promotions.front()));
    EXPECT_EQ(screen->data().promotions.size(), before);
    // Three questions in this order show that each attempt asked exactly once, the refused one
    // included, and named the promotion concerned.
    EXPECT_EQ(answers.asked(),
              (QStringList{u"confirm: ¿Eliminar la promoción \"10% en lácteos\"?"_s,
                           u"confirm: ¿Eliminar la promoción \"Papas 3x2\"?"_s,
                           u"confirm: ¿Eliminar la promoción \""_s +
                               screen->data().promotions.front().name() + u"\"?"_s}));
}

// The screen can close while it reads the promotions; the read's later steps (the products,
// services and categories to aim at) must not use what went with the screen.
TEST_F(PromotionsStandIn, ClosingTheScreenWhileItReadsTouchesNothing)
{
    signInAs("admin");
    TestSupport::TableLock lock(*db, "public.promociones", "ACCESS EXCLUSIVE");
    navigator()->setHome(new Catalog::Ui::PromotionsScreen(Catalog::PromotionsBackend(*backend),
                                                           Catalog::SocialLinksStore(*store), clock,
                                                           session, {}));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return lock.holdsARequest(); }));
    navigator()->setHome(new QWidget);
    TestSupport::settle();
    lock.release();
    device->settle();
    EXPECT_EQ(backend->requestsInFlight(), 0);
}

// A cashier sees the list but no way to change it, and row security refuses the writes anyway.
TEST_F(PromotionsStandIn, CashierSeesTheListButCannotChangeIt)
{
    signInAs("cajero");
    auto *screen = showScreen();
    ASSERT_EQ(screen->data().promotions.size(), 3u);
    EXPECT_FALSE(driver->isShown(u"newPromotionButton"_s));
    EXPECT_TRUE(screen->menuChoices().isEmpty());
    const std::string activeBefore = db->scalar("SELECT count(*) FROM promociones WHERE activa");
    // Neither the line nor the place of the manager's switch opens or changes anything.
    clickLine(*screen, 0, &Catalog::Ui::PromotionRowDelegate::switchRect);
    clickLine(*screen, 0, nullptr);
    device->settle();
    EXPECT_EQ(frame->dialogs()->count(), 0);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM promociones WHERE activa"), activeBefore);

    Catalog::PromotionsBackend promotions(*backend);
    const QString tenant = QString::fromLatin1(kDemoTenant);
    const Core::Json result =
        Core::parseJson(QByteArray(R"({"nombre":"x","tipo":"porcentaje","valor":5,
        "aplica":"todo","objetivos":[],"escalones":[],"fecha_inicio":"2025-01-01","fecha_fin":"2025-01-02"})"))
            .value();
    EXPECT_THROW(
        TestSupport::runTask(promotions.savePromotion(tenant, Core::Json::object(), result)),
        Core::BackendError);
    const QString dairy = QString::fromLatin1(kDairyPromotion);
    TestSupport::runTask(
        promotions.setPromotionActive(dairy, false)); // invisible to the cashier's write
    TestSupport::runTask(promotions.deletePromotion(dairy));
    EXPECT_EQ(db->scalar("SELECT count(*) || ' ' || bool_and(activa) FROM promociones"), "3 true");
}

// Sharing without Internet shows the notice and never opens the publishing dialog; with it, the
// card gets the photo of the first target the photo loader knows, given the catalog's names.
TEST_F(PromotionsStandIn, SharingChecksTheConnectionAndPassesTheCatalogNames)
{
    signInAs("admin");
    bool online = false;
    QMap<QString, QString> namesSeen;
    Catalog::Ui::PromotionsServices services;
    services.publish.hasInternet = [&online]() -> QCoro::Task<bool> { co_return online; };
    services.loadCatalogPhotos =
        [&namesSeen](QString, QMap<QString, QString> products,
                     QMap<QString, QString>) -> QCoro::Task<QMap<QString, QString>> {
        namesSeen = products;
        co_return QMap<QString, QString>{};
    };
    auto *screen = showScreen(std::move(services));
    const Sale::PromotionRecord chips = *findPromotion(*screen, u"Papas 3x2"_s);

    screen->runMenuChoice(chips, u"estados"_s);
    ASSERT_TRUE(waitForDialog(u"noInternetDialog"_s));
    EXPECT_TRUE(namesSeen.isEmpty());
    ASSERT_TRUE(driver->click(u"noInternetOk"_s));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return frame->dialogs()->count() == 0; }));

    online = true;
    screen->runMenuChoice(chips, u"estados"_s);
    ASSERT_TRUE(waitForDialog(u"publishDialog"_s));
    EXPECT_FALSE(namesSeen.isEmpty());
    EXPECT_TRUE(driver->find<QPlainTextEdit>(u"publishDescription"_s)
                    ->toPlainText()
                    .startsWith(u"¡Promoción! Papas 3x2: Lleva 3, paga 2"_s));
    EXPECT_TRUE(driver->isShown(u"publishConfigure"_s)); // no network configured yet

    screen->runMenuChoice(chips, u"desconocida"_s); // an unknown choice does nothing
    TestSupport::settle();
    EXPECT_EQ(frame->dialogs()->count(), 1);
}
