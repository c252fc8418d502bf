// Pictures of the quotation screens and PDF pages for people to look at, written when
// VENDALIA_SHOTS_DIR is set.
#include "core/ui/kit/theme/theme.h"
#include "customers/quotations/quotationbackend.h"
#include "customers/quotations/quotationpdf.h"
#include "customers/ui/quotations/cataloglinepicker.h"
#include "customers/ui/quotations/quotationchargepicker.h"
#include "customers/ui/quotations/quotationeditor.h"
#include "sale/cart/cart.h"

#include "../customers/customersfixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>

using namespace Customers;
using namespace Customers::Ui;
using namespace CustomersTests;
using namespace Qt::StringLiterals;
using Core::Json;
using TestSupport::waitUntil;

namespace {

// A sharer whose share() finishes at once and ignores the bytes and the name. The editor takes a
// sharer when it is built, and these pictures never share a PDF.
class NoSharing final : public QuotationPdfSharer
{
public:
    QCoro::Task<> share(QByteArray, QString) override { co_return; }
};

// The parameter is the color scheme, true for dark, so each test below runs twice, once per
// scheme. The scheme also goes into the file names, which keeps one run from overwriting the
// pictures of the other. The tests use the folder named by the variable and leave the files there
// for people to open.
class QuotationShots : public CustomersStandIn, public ::testing::WithParamInterface<bool>
{
protected:
    // The skip comes first, so an ordinary test run doesn't pay for the base fixture. The scheme
    // is set before the base SetUp, so that whatever the base builds already starts in the right
    // colors.
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("VENDALIA_SHOTS_DIR")) {
            GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
        }
        Core::Ui::setColorSchemeOverride(GetParam());
        CustomersStandIn::SetUp();
    }
    // Googletest calls TearDown even when SetUp skipped, so the base TearDown must cope with a
    // base SetUp that did not run. The override is removed last; otherwise the tests that follow
    // in the same process would inherit this scheme.
    void TearDown() override
    {
        CustomersStandIn::TearDown();
        Core::Ui::setColorSchemeOverride(std::nullopt);
    }
    QString dir() const { return qEnvironmentVariable("VENDALIA_SHOTS_DIR"); }
    // Grabs the whole frame, so a picture shows whatever page or dialog is on it. The short spin
    // lets pending layout and painting happen first. A missing folder is made, and a failed write
    // fails the test. With "quotations-list-valid" and a true parameter the file is
    // quotations-list-valid-dark.png.
    void save(const QString &name)
    {
        TestSupport::spin(150ms);
        QDir().mkpath(dir());
        EXPECT_TRUE(frame->grab().save(dir() + u'/' + name +
                                       (GetParam() ? u"-dark.png"_s : u"-light.png"_s)));
    }
    // Puts one quotation in each state a screen can show: folios 7 and 8 are valid, 5 is charged
    // and 3, made 35 days ago, has expired. The age in creado_en decides this, not the now()
    // passed for vence_en. Folio 8 is in dollars and its customer is a name without an id. The
    // last statement gives a detail line to each quotation in the table, so call this once per
    // test, on an empty table.
    void quotations()
    {
        const std::string t = kDemoTenant;
        db->exec(
            "INSERT INTO cotizaciones (tenant_id, folio, cliente_id, cliente_nombre, total, "
            "creado_en, vence_en, "
            "cobrada_en, moneda, tipo_cambio) VALUES "
            "('" +
            t + "', 7, '" + kRosa +
            "', 'Rosa Pérez', 4500, now() - interval '2 days', now(), NULL, 'MXN', 1),"
            "('" +
            t +
            "', 8, NULL, 'Constructora Norte', 17500, now() - interval '5 days', now(), NULL, "
            "'USD', 17.5),"
            "('" +
            t +
            "', 5, NULL, 'Hugo Díaz', 1200, now() - interval '20 days', now(), now() - interval '3 "
            "days', 'MXN', 1),"
            "('" +
            t +
            "', 3, NULL, 'Ana Ruiz', 800, now() - interval '35 days', now(), NULL, 'MXN', 1);"
            "INSERT INTO cotizacion_detalle (cotizacion_id, tenant_id, orden, producto_id, "
            "descripcion, cantidad, "
            "precio_lista, precio_unitario, descuento) SELECT id, tenant_id, 1, "
            "'d0000000-0000-4000-8000-000000000101', 'Refresco', 10, 18, 15, 0 FROM cotizaciones");
    }
    // The insert above names no ids, so the database makes them and a test finds its quotation by
    // the folio it chose.
    QString idOf(int folio) const
    {
        return QString::fromStdString(
            db->scalar("SELECT id FROM cotizaciones WHERE folio = " + std::to_string(folio)));
    }
    // Photographs one quotation in the editor; without an id the editor starts a new one. The page
    // is pushed over a blank one, so popToFirst at the end takes it away again. The function
    // returns void because ASSERT_TRUE needs that, and a failed wait ends just this helper: the
    // calling test goes on to its next picture.
    void editor(const QString &name, std::optional<QString> id)
    {
        auto *page = new QuotationEditor(QuotationBackend(*backend), CustomerBackend(*backend),
                                         clock, session, std::move(id), cart, {}, sharer);
        show(new QWidget);
        auto pushing = navigator()->push(page);
        ASSERT_TRUE(waitUntil([&] { return !page->form().loading; })) << name.toStdString();
        // A desktop window, a small one and a narrow one; on the small ones also the lines and
        // totals at the end of the page.
        auto *scroll = page->findChild<QScrollArea *>();
        for (const QSize size : {QSize(1400, 900), QSize(720, 600), QSize(480, 800)}) {
            frame->resize(size);
            const QString sized = name + u'-' + QString::number(size.width());
            save(sized);
            // The two smaller sizes give two pictures each and the desktop size one, so a call
            // writes five per scheme, such as quotation-editor-new-720-end-light.png. Without a
            // scroll area the "-end" ones are left out.
            if (scroll && size.width() < 1400) {
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                save(sized + u"-end"_s);
                // Back to the top, or the first picture of the next size would start further down
                // the page.
                scroll->verticalScrollBar()->setValue(0);
            }
        }
        // The size the other pictures expect. Without this the next screen would be taken at the
        // 480 width of the last round.
        frame->resize(900, 700);
        navigator()->popToFirst();
        TestSupport::spin(50ms);
    }

    // Built together with the fixture, before SetUp runs, so `clock` has to be usable by then. The
    // pages work on this very cart, and it outlives TearDown.
    Sale::Cart cart{clock};
    NoSharing sharer;
};

TEST_P(QuotationShots, Screens)
{
    signInAs("admin");
    quotations();
    auto *tab =
        show(new QuotationsScreen(Customers::QuotationBackend(*backend), clock, session, cart, {},
                                  quotationEditorServices(*backend, clock, nullptr)));
    // The first load must have finished, or the picture would show a list still waiting for its
    // rows. This first picture is of the valid quotations, the tab the screen opens on; the loop
    // then goes through the other three.
    ASSERT_TRUE(waitUntil([&] { return tab->finishedLoads() == 1; }));
    save(u"quotations-list-valid"_s);
    for (const char *status : {"cobrada", "vencida", "todas"}) {
        tab->setStatusKey(QString::fromLatin1(status));
        save(u"quotations-list-"_s + QString::fromLatin1(status));
    }
    // A narrow window: the chips wrap and each row keeps its expiry date and amount whole.
    frame->resize(480, 600);
    save(u"quotations-list-todas-480"_s);
    frame->resize(900, 700);
    editor(u"quotation-editor-new"_s, std::nullopt);
    // Folio 8 is the valid one in dollars, 5 the charged one and 3 the expired one, as
    // quotations() inserted them.
    editor(u"quotation-editor-valid"_s, idOf(8));
    editor(u"quotation-editor-charged"_s, idOf(5));
    editor(u"quotation-editor-expired"_s, idOf(3));

    // A typed concept offered to the catalog.
    {
        // The row is copied, the agenda module is switched on in the copy and a new session is
        // made from it. This must come before the editor is built, because the editor receives its
        // session then. The catalog picker further down uses this session too.
        Json business = session->businessRow();
        business["configuracion"]["modulos"]["agenda"] = true;
        session = std::make_shared<Core::BusinessSession>(
            business, QString::fromLatin1(kDemoBranch), QString::fromLatin1(kDemoRegister));
        auto *page = new QuotationEditor(QuotationBackend(*backend), CustomerBackend(*backend),
                                         clock, session, std::nullopt, cart, {}, sharer);
        show(new QWidget);
        auto pushing = navigator()->push(page);
        ASSERT_TRUE(waitUntil([&] { return !page->form().loading; }));
        TestSupport::DialogAnswers answers;
        // The answers are set up before the concept is added, since that opens the form they fill
        // in. They are matched by field label, so a label renamed in the form has to be renamed
        // here too.
        answers.submitForm({{u"Nombre"_s, u"Instalación de chapa"_s},
                            {u"Precio"_s, u"350"_s},
                            {u"Duración (minutos)"_s, u"45"_s}});
        page->addFreeConcept(QString());
        ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"catalogQuestionDialog"_s); }));
        save(u"quotation-catalog-question"_s);
        navigator()->popToFirst();
        TestSupport::spin(50ms);
    }

    QWidget *host = show(new QWidget);
    // The pick is held and not awaited: it would finish only when the dialog closes, and the
    // dialog must stay open for its pictures.
    auto picking = pickCatalogLine(host, QuotationBackend(*backend), session);
    // The dialog may not exist yet on the first checks, hence the null test. Opening it runs a
    // search of its own, and that is the one waited for.
    ASSERT_TRUE(waitUntil([&] {
        auto *p = frame->findChild<CatalogLinePickerDialog *>();
        return p && p->finishedSearches() >= 1;
    }));
    save(u"quotation-catalog-picker"_s);
    // A search that finds a service and a product.
    auto *catalogPicker = frame->findChild<CatalogLinePickerDialog *>();
    catalogPicker->findChild<QLineEdit *>(u"catalogLineSearch"_s)->setText(u"servicio"_s);
    // setText changes the text once, so one more search is enough, the second in total.
    ASSERT_TRUE(waitUntil([&] { return catalogPicker->finishedSearches() >= 2; }));
    save(u"quotation-catalog-picker-search"_s);
    navigator()->popToFirst();
    TestSupport::spin(50ms);
}

// The role changes between preparing the quotations and opening the screens, so the editor and the
// charge picker are built with the cashier's session.
TEST_P(QuotationShots, ForACashier)
{
    signInAs("admin");
    quotations();
    signInAs("cajero");
    editor(u"quotation-editor-cashier"_s, idOf(7));
    QWidget *host = show(new QWidget);
    auto charging = pickQuotationToCharge(host, *backend, clock, session);
    ASSERT_TRUE(waitUntil([&] {
        auto *p = frame->findChild<QuotationChargePicker *>();
        return p && !p->loading();
    }));
    save(u"quotation-charge-picker"_s);
    navigator()->popToFirst();
    TestSupport::spin(50ms);
}

// Writes the PDF and has an outside program turn its pages into pictures. No screen is involved,
// so it runs in the light round alone and writes its files once.
TEST_P(QuotationShots, PdfPages)
{
    if (GetParam()) {
        GTEST_SKIP() << "the document has one look";
    }
    // Before buildQuotationPdf, which draws its text with these fonts.
    loadQuotationFonts(QStringLiteral(VENDALIA_FONTS_DIR));
    // The amounts agree with each other: 8400 less 120 is 8280, 16% of that is 1324.8, and
    // together they make 9604.8. Keep them so when changing one, or the totals on the picture will
    // not add up.
    Json header = {{"folio", 42},
                   {"moneda", "USD"},
                   {"tipo_cambio", 17.5},
                   {"creado_en", "2026-03-02T18:00:00Z"},
                   {"vence_en", "2026-04-01T06:00:00Z"},
                   {"cliente_nombre", "Rosa Pérez"},
                   {"cliente_telefono", "5512345678"},
                   {"cliente_correo", "rosa@correo.mx"},
                   {"cliente_rfc", "PERR800101AB1"},
                   {"atendio", "Laura"},
                   {"subtotal", 8400},
                   {"descuento", 120},
                   {"con_iva", true},
                   {"iva", 1324.8},
                   {"total", 9604.8},
                   {"dias_vigencia", 30},
                   {"condiciones", "Pago al contado. Precios sujetos a existencia."},
                   {"emisor_rfc", "XAXX010101000"}};
    Json lines = Json::array();
    for (int i = 1; i <= 60; ++i)
        lines.push_back(
            {{"cantidad", i % 7 == 0 ? 1.5 : 2},
             {"descripcion", "Tornillo hexagonal 3/8 x 2 pulgadas, caja " + std::to_string(i)},
             {"nota", i % 4 == 0 ? Json("Entrega en sitio") : Json(nullptr)},
             {"precio_lista", i % 5 == 0 ? Json(80) : Json(nullptr)},
             {"precio_unitario", 70},
             {"descuento", i % 10 == 0 ? 12 : 0}});
    QDir().mkpath(dir());
    const QString path = dir() + u"/quotation.pdf"_s;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(buildQuotationPdf(header, lines, u"Ferretería Luna"_s));
    // Closing flushes what is still buffered, so that the program started next reads a complete
    // file.
    file.close();
    QProcess render;
    // pdftoppm writes one numbered PNG per page, at 80 dots per inch, with quotation-pdf as the
    // start of each name. It has to be installed: if it can't be started, waitForFinished returns
    // false and the test fails. It gets 30 seconds.
    render.start(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"80"_s, path, dir() + u"/quotation-pdf"_s});
    ASSERT_TRUE(render.waitForFinished(30000));
    EXPECT_EQ(render.exitCode(), 0);
}

// The names end in the scheme instead of an index, as in QuotationShots.Screens/Dark, which makes
// it easy to run one scheme by filter.
INSTANTIATE_TEST_SUITE_P(, QuotationShots, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Dark" : "Light"; });

} // namespace
