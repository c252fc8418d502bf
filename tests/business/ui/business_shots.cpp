// Pictures of the expense tabs (empty and filled), the supply purchase dialog with "Agregar a
// inventario" on and the team panel with its owner and three members, light and dark, at 1400×900
// and 720×600, for people to look at (`./dev shots`).
#include "business/team/teambackend.h"
#include "business/ui/expenses/businessexpensestabs.h"
#include "business/ui/expenses/supplypurchasesscreen.h"
#include "business/ui/team/teammemberspanel.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/theme/theme.h"

#include "schemeshots.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TestSupport::kDemoTenant;
using TestSupport::waitUntil;

namespace {

// Runs with a boolean parameter, dark or light, and adds the saving at two sizes and the sample
// expenses to the shared screenshot support.
class BusinessShots : public BusinessShotsSupport::SchemeShots
{
protected:
    // The frame at both sizes.
    void save(const QString &name)
    {
        for (const QSize size : {QSize(1400, 900), QSize(720, 600)}) {
            frame->resize(size);
            // Lets the event loop lay out and paint the new size; a picture taken at once could
            // still show the old one.
            TestSupport::spin(200ms);
            saveFrame(name);
        }
    }
    void fill()
    {
        const std::string t = kDemoTenant;
        // Rows go straight into the database, with no screen involved. The rent starts in the
        // current month, worked out by the database, and the other two monthly expenses start on
        // fixed earlier dates; daily expenses and supplies leave their date to the table.
        db->exec("INSERT INTO gastos_mensuales (tenant_id, concepto, monto, desde) VALUES "
                 "('" +
                 t +
                 "', 'Renta', 6500, date_trunc('month', now())::date), "
                 "('" +
                 t + "', 'Luz', 820, '2025-03-01'), ('" + t +
                 "', 'Internet', 499, '2025-01-01');"
                 "INSERT INTO gastos_dia (tenant_id, nombre, monto, notas) VALUES "
                 "('" +
                 t + "', 'Garrafón de agua', 45, NULL), ('" + t +
                 "', 'Propina del repartidor', 30, 'Pedido de refrescos'), "
                 "('" +
                 t +
                 "', 'Reparación de la puerta', 350, NULL);"
                 "INSERT INTO compras_insumos (tenant_id, concepto, monto, comentario) VALUES "
                 "('" +
                 t + "', 'Gas LP', 480, 'Tanque de 20 kg'), ('" + t +
                 "', 'Bolsas', 120, NULL), "
                 "('" +
                 t + "', 'Productos de limpieza', 260, NULL);");
    }
};

TEST_P(BusinessShots, ExpenseTabs)
{
    signInAs("admin");
    auto *tabs =
        new Business::Ui::BusinessExpensesTabs(Business::ExpenseBackend(*backend, *session), clock);
    navigator()->setHome(tabs);
    // Listed in tab order, since the index is used both to pick the tab and to name its picture.
    const QStringList names{u"expenses-supplies"_s, u"expenses-monthly"_s, u"expenses-daily"_s};
    for (int i = 0; i < 3; ++i) {
        tabs->tabs()->setCurrentIndex(i);
        save(names[i] + u"-empty"_s);
    }
    fill();
    // The lists load when their tab is first shown and these have already loaded empty, so a new
    // widget is needed to show the rows. Deletion is deferred, which keeps the old page alive
    // until the new one takes its place.
    tabs->deleteLater();
    tabs =
        new Business::Ui::BusinessExpensesTabs(Business::ExpenseBackend(*backend, *session), clock);
    navigator()->setHome(tabs);
    for (int i = 0; i < 3; ++i) {
        tabs->tabs()->setCurrentIndex(i);
        save(names[i]);
    }
    tabs->tabs()->setCurrentIndex(0);
    // The task stays pending while the dialog is open, so it is held here instead of being run to
    // its end.
    auto adding = tabs->supplies()->addSupplyPurchase();
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"supplyWhat"_s); }));
    driver->type(u"supplyWhat"_s, u"Silla plegable"_s);
    driver->type(u"supplyAmount"_s, u"$1,200"_s);
    driver->find<QCheckBox>(u"supplyAddToArticles"_s)->setChecked(true);
    driver->type(u"supplyBrand"_s, u"Lifetime"_s);
    driver->type(u"supplyPieces"_s, u"4"_s);
    save(u"supply-dialog"_s);
    // Closed without saving, so no purchase is recorded; the task is then run to its end before
    // the widgets it uses go away.
    Core::Ui::closeDialog(tabs);
    TestSupport::runTask(std::move(adding));
}

TEST_P(BusinessShots, TeamPanel)
{
    // Members are added before the panel is built, because the picture is taken after its first
    // load.
    for (const char *role : {"gerente", "cajero", "proveedor_servicio"})
        server->addDemoMember(role);
    signInAs("admin");
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(new Business::Ui::TeamMembersPanel(
        Business::TeamBackend(*backend, QString::fromLatin1(kDemoTenant)), u"Equipo"_s));
    // Takes up the spare height, so the panel stays at the top instead of stretching.
    column->addStretch();
    navigator()->setHome(page);
    // Without this wait the picture could show a list still loading.
    ASSERT_TRUE(waitUntil([&] {
        auto *panel = page->findChild<Business::Ui::TeamMembersPanel *>();
        return panel && panel->finishedLoads() == 1;
    }));
    save(u"team-panel"_s);
}

// The empty prefix leaves plain test names, and the parameter gives their ending: true is "Dark".
INSTANTIATE_TEST_SUITE_P(, BusinessShots, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Dark" : "Light"; });

} // namespace
