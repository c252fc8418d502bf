#include "salescreen_fixture.h"

#include "core/format/money.h"
#include "sale/checkout/checkouthost.h"
#include "sale/selling/lineedits.h"
#include "sale/ui/sale/ticketsheet.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;
using namespace SaleScreenTests;
using TestSupport::waitUntil;

namespace {

// Opens a line's menu as the cashier would and reads its entries.
QStringList menuTexts(TestSupport::WidgetDriver &driver, const QString &button)
{
    QStringList texts;
    auto *tool = driver.find<QToolButton>(button);
    if (!tool)
        return texts;
    // The menu is looked up as a child of the button after the click has opened it. A missing
    // button or menu gives an empty list, so callers expecting entries have to check for that.
    tool->click();
    if (auto *menu = tool->findChild<QMenu *>()) {
        for (QAction *action : menu->actions())
            texts << action->text();
        // An open popup takes the mouse and keyboard input, which would disturb the clicks that
        // follow.
        menu->close();
    }
    return texts;
}

// A scanner types the whole code in one burst and ends with Enter; the line appears with its
// promotion and the field is ready for the next code.
TEST_F(SaleScreenTest, ScannedBarcodeAddsTheLineWithItsPromotion)
{
    open();
    auto *field = driver->find<QLineEdit>(u"saleSearchField"_s);
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->hasFocus());
    // The second code is typed without waiting or setting the focus again, as a scanner would.
    // Both scans have to land in one line of quantity 2: 2 × 20 = 40, less 10 % = 4, gives 36.
    for (int i = 0; i < 2; ++i) {
        QTest::keyClicks(field, u"7501055300013"_s);
        QTest::keyClick(field, Qt::Key_Return);
    }
    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1 && cart->line(0).quantity == 2; }));
    EXPECT_EQ(driver->text(u"lineTitle0"_s), u"Agua 1 L"_s);
    EXPECT_EQ(driver->text(u"lineSubtitle0"_s), u"2 × $20.00 · Agua −10% −$4.00"_s);
    EXPECT_EQ(driver->text(u"ticketTotal"_s), u"Total $36.00"_s);
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(driver->isShown(u"lineEditor"_s)); // the product added is selected
}

// The ticket keeps its line widgets from one change to the next: every position shows the line
// the cart has there now, whatever came and went before it.
TEST_F(SaleScreenTest, TicketFollowsTheCartAsLinesComeAndGo)
{
    Sale::SaleScreen *screen = open();
    const Sale::SellableCatalog &catalog = *screen->catalog();
    // Puts the line into the cart without touching the screen, so the ticket can only learn of it
    // from the cart's own changes.
    const auto add = [&](const char *id, double quantity) {
        cart->addCartLine(Sale::cartLineForRow(
            catalog.at(catalog.firstWithId(QString::fromLatin1(id))), quantity));
    };
    // Reads positions from 0 up to the first one not shown. Widgets kept but hidden past the end
    // are therefore left out, and a gap would cut the list short.
    const auto titles = [&] {
        QStringList shown;
        for (int i = 0; driver->isShown(u"lineTitle"_s + QString::number(i)); ++i)
            shown << driver->text(u"lineTitle"_s + QString::number(i)) + u" "_s +
                         driver->text(u"lineTotal"_s + QString::number(i));
        return shown;
    };
    add("agua", 1);
    add("corte", 1);
    // A QPointer turns null when its widget is destroyed, so the comparison below fails if the
    // tile is rebuilt, even at the same address.
    const QPointer<QWidget> firstTile = driver->find(u"ticketLine0"_s);
    add("carne", 0.5);
    EXPECT_EQ(firstTile.data(),
              driver->tryFind(u"ticketLine0"_s)); // earlier lines stay as they are
    EXPECT_EQ(titles(), QStringList({u"Agua 1 L $18.00"_s, u"Corte de cabello $150.00"_s,
                                     u"Carne molida $60.00"_s}));

    // The first line goes: every later one moves up a place and its menu acts on it there.
    cart->removeCartLine(0);
    EXPECT_EQ(titles(), QStringList({u"Corte de cabello $150.00"_s, u"Carne molida $60.00"_s}));
    EXPECT_FALSE(driver->isShown(u"ticketLine2"_s));
    EXPECT_FALSE(menuTexts(*driver, u"lineMenu1"_s).isEmpty());
    // Selecting the meat, now at position 1, opens its editor. One press of plus adds 0.05 kg,
    // from 0.5 to 0.55.
    driver->click(u"ticketLine1"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"quantityPlus"_s); }));
    EXPECT_EQ(driver->text(u"quantityText"_s), u"0.500 kg"_s);
    driver->click(u"quantityPlus"_s);
    ASSERT_TRUE(waitUntil([&] { return cart->line(1).quantity == 0.55; }));
    EXPECT_EQ(cart->line(0).quantity, 1); // the service beside it is untouched
    EXPECT_EQ(driver->text(u"quantityText"_s), u"0.550 kg"_s);

    // A line added after it and the one before it gone: the editor stays with the weighed line.
    add("agua", 1);
    cart->removeCartLine(0);
    EXPECT_EQ(titles(), QStringList({u"Carne molida $66.00"_s, u"Agua 1 L $18.00"_s}));
    driver->click(u"quantityMinus"_s);
    ASSERT_TRUE(waitUntil([&] { return cart->line(0).quantity == 0.5; }));
    EXPECT_EQ(driver->text(u"lineTotal0"_s), u"$60.00"_s);

    cart->clearCart();
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_TRUE(driver->isShown(u"ticketEmpty"_s));
    EXPECT_FALSE(driver->isShown(u"lineEditor"_s));
    // Starting again from an empty ticket checks that the widgets used before don't bring back old
    // texts or the empty message.
    add("corte", 1);
    EXPECT_FALSE(driver->isShown(u"ticketEmpty"_s));
    EXPECT_EQ(titles(), QStringList({u"Corte de cabello $150.00"_s}));
}

TEST_F(SaleScreenTest, EnterOnAnEmptyFieldAddsNothingEvenWithOneItem)
{
    rows.products = json(R"([{"id":"solo","nombre":"Único","precio":5}])");
    rows.services = rows.memberships = rows.promotions = Core::Json::array();
    open();
    driver->type(u"saleSearchField"_s, u"   "_s);
    driver->press(u"saleSearchField"_s, Qt::Key_Return);
    TestSupport::settle();
    EXPECT_TRUE(cart->cartIsEmpty());
    EXPECT_TRUE(driver->isShown(u"ticketEmpty"_s));
    EXPECT_FALSE(driver->find(u"chargeButton"_s)->isEnabled());
    EXPECT_FALSE(driver->isShown(u"clearTicketButton"_s));
}

TEST_F(SaleScreenTest, UnknownCodeShowsNotFound)
{
    open();
    driver->type(u"saleSearchField"_s, u"999"_s);
    driver->press(u"saleSearchField"_s, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !noticeShown().isEmpty(); }));
    EXPECT_EQ(noticeShown(), u"No se encontró \"999\""_s);
    EXPECT_TRUE(cart->cartIsEmpty());
    // The next scan replaces the code that was not found.
    auto *field = driver->find<QLineEdit>(u"saleSearchField"_s);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), u"999"_s);
    QTest::keyClicks(field, u"7501"_s);
    EXPECT_EQ(field->text(), u"7501"_s);
}

TEST_F(SaleScreenTest, KiloProductAsksQuantityOrAmount)
{
    open();
    TestSupport::DialogAnswers answers;
    // The two answers are used in the order of the questions: the first tile click gets an amount
    // of 50, the second gets two empty fields.
    answers.submitForm(
        {{u"Cantidad en kg (ej. 0.750)"_s, QString()}, {u"o importe a cobrar ($)"_s, u"50"_s}});
    answers.submitForm(
        {{u"Cantidad en kg (ej. 0.750)"_s, QString()}, {u"o importe a cobrar ($)"_s, QString()}});
    clickTile(u"Carne molida"_s);
    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
    // An amount is turned into weight: 50 / 120 = 0.41666, kept to three decimals as 0.417 kg.
    EXPECT_DOUBLE_EQ(cart->line(0).quantity, 0.417);
    EXPECT_EQ(cart->line(0).unit, u"kg"_s);
    EXPECT_EQ(answers.asked().value(0), u"form: Carne molida · $120.00 por kg"_s);

    clickTile(u"Carne molida"_s); // both fields empty: asked again, nothing added
    ASSERT_TRUE(waitUntil([&] { return noticeShown() == u"Escribe la cantidad o el importe"_s; }));
    // The quantity is unchanged, so the empty answer neither added to the line nor cleared it.
    EXPECT_DOUBLE_EQ(cart->line(0).quantity, 0.417);
}

// Follows one line through each way of changing its weight: 0.100 from the dialog, 0.150 after
// plus, a refused -1, 0.050 typed in the field, and 0 after minus, where the line leaves the cart
// and its editor goes too.
TEST_F(SaleScreenTest, WeighedLineStepsBy50GramsAndLeavesAtZero)
{
    open();
    // A label for 0.050 kg of the product whose sku is CAR does not exist, so weigh by the field.
    TestSupport::DialogAnswers answers;
    answers.submitForm(
        {{u"Cantidad en kg (ej. 0.750)"_s, u"0.100"_s}, {u"o importe a cobrar ($)"_s, QString()}});
    clickTile(u"Carne molida"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"quantityPlus"_s); }));
    EXPECT_EQ(driver->find(u"quantityMinus"_s)->toolTip(), u"Quitar 50 g"_s);
    driver->click(u"quantityPlus"_s);
    // The label is looked up before it is read, so a moment without one during the change only
    // means another try.
    ASSERT_TRUE(waitUntil([&] {
        return driver->tryFind(u"quantityText"_s) &&
               driver->text(u"quantityText"_s) == u"0.150 kg"_s;
    }));
    // The field's name ends in the id of the product, so it names the meat line wherever that
    // stands in the ticket.
    driver->type(u"peso-carne"_s, u"-1"_s);
    driver->press(u"peso-carne"_s, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(cart->line(0).quantity, 0.15); // a negative weight is ignored
    driver->type(u"peso-carne"_s, u"0.05"_s);
    driver->press(u"peso-carne"_s, Qt::Key_Return);
    ASSERT_TRUE(waitUntil(
        [&] { return cart->line(0).quantity == 0.05 && driver->isShown(u"quantityMinus"_s); }));
    driver->click(u"quantityMinus"_s);
    ASSERT_TRUE(waitUntil([&] { return cart->cartIsEmpty(); }));
    EXPECT_FALSE(driver->isShown(u"lineEditor"_s));
}

TEST_F(SaleScreenTest, DiscountsOnlyForManagersAndMasterAccounts)
{
    struct Case
    {
        const char *role;
        bool discounts;
    };
    // The three roles share one fixture: the cart is emptied and a new screen takes the place of
    // the former one. SCOPED_TRACE puts the role into a failure message, which would otherwise
    // look the same for each.
    for (const Case c : {Case{"admin", true}, Case{"gerente", true}, Case{"cajero", false}}) {
        SCOPED_TRACE(c.role);
        cart->clearCart();
        open(c.role);
        driver->type(u"saleSearchField"_s, u"7501055300013"_s);
        driver->press(u"saleSearchField"_s, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return driver->tryFind(u"lineMenu0"_s) != nullptr; }));
        // Discounts exist in two places, the line's menu and the button for the whole sale, and
        // the role has to open or close both together. Promotions stay available in all three
        // cases.
        EXPECT_EQ(menuTexts(*driver, u"lineMenu0"_s).contains(u"Descuento"_s), c.discounts);
        EXPECT_EQ(driver->isShown(u"saleDiscountButton"_s), c.discounts);
        EXPECT_TRUE(driver->isShown(u"promotionsButton"_s));
    }
}

// Both fields are filled to show which one counts: the percentage wins over the amount. 10 % of
// 150 is 15, leaving 135, whereas the amount of 100 would have left 50.
TEST_F(SaleScreenTest, SaleDiscountDialogStoresTheAmount)
{
    open();
    driver->type(u"saleSearchField"_s, u"corte"_s);
    driver->press(u"saleSearchField"_s, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
    TestSupport::DialogAnswers answers;
    answers.submitForm({{u"Monto"_s, u"100"_s}, {u"o porcentaje (%)"_s, u"10"_s}});
    driver->click(u"saleDiscountButton"_s);
    ASSERT_TRUE(waitUntil([&] { return cart->saleDiscount() == 15; }));
    EXPECT_EQ(driver->text(u"ticketTotal"_s), u"Total $135.00"_s);
    EXPECT_EQ(driver->text(u"saleDiscountButton"_s), u"Descuento a la venta −$15.00"_s);
}

// Ends at once and leaves the cart alone. It only fills the quotation hook for the layout test
// below, which doesn't charge any quotation.
QCoro::Task<> addNoQuotation(QPointer<Sale::Cart>, Core::Json)
{
    co_return;
}

// The ticket column is narrow: all four action buttons, the discount's amount included, keep their
// whole texts.
TEST_F(SaleScreenTest, CartActionsShowTheirWholeTexts)
{
    extra.openReplacementPicker = [this](QWidget *, Core::SharedBusinessSession) {
        return answerCustomer(std::nullopt);
    };
    extra.pickQuotationToCharge = extra.openReplacementPicker;
    extra.addQuotationToCart = addNoQuotation;
    open();
    driver->type(u"saleSearchField"_s, u"corte"_s);
    driver->press(u"saleSearchField"_s, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
    TestSupport::DialogAnswers answers;
    answers.submitForm({{u"Monto"_s, u"15"_s}, {u"o porcentaje (%)"_s, QString()}});
    driver->click(u"saleDiscountButton"_s);
    ASSERT_TRUE(waitUntil([&] { return cart->saleDiscount() == 15; }));
    TestSupport::settle();
    const QWidget *actions = driver->find(u"cartActions"_s);
    const QList<QToolButton *> buttons = actions->findChildren<QToolButton *>();
    ASSERT_EQ(buttons.size(), 4);
    for (const QToolButton *button : buttons) {
        if (!button->isVisible())
            continue;
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_GE(button->width(), button->sizeHint().width());
        EXPECT_LE(button->geometry().right(), actions->contentsRect().right());
    }
}

// An action left alone on its row (here the promotions, without replacements or quotations) takes
// the whole row, as the sale's discount does, instead of half of it beside an empty place.
TEST_F(SaleScreenTest, ALoneCartActionTakesItsWholeRow)
{
    open();
    driver->type(u"saleSearchField"_s, u"corte"_s);
    driver->press(u"saleSearchField"_s, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
    TestSupport::settle();
    const QWidget *actions = driver->find(u"cartActions"_s);
    QList<QToolButton *> shown;
    for (QToolButton *button : actions->findChildren<QToolButton *>())
        if (button->isVisible())
            shown.push_back(button);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0]->objectName(), u"promotionsButton"_s);
    EXPECT_EQ(shown[1]->objectName(), u"saleDiscountButton"_s);
    for (const QToolButton *button : shown) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_GT(button->width(), actions->contentsRect().width() * 3 / 4);
    }
    EXPECT_NE(shown[0]->geometry().top(), shown[1]->geometry().top());
}

// At every size the register is used at, on both sides of each layout threshold, the ticket shows
// whole what it holds: the total read back from the screen is the cart's, drawn in full and clear
// of the buttons beside it; a line whose name wraps grows to hold its detail under it; no cart
// action is cut.
TEST_F(SaleScreenTest, TheTicketShowsItsTotalLinesAndActionsWholeAtEverySize)
{
    rows.products = json(
        R"([{"id":"ref","nombre":"Refresco de cola sabor original en botella retornable de 2.5 litros","sku":"REF","precio":836.5}])");
    extra.openReplacementPicker = [this](QWidget *, Core::SharedBusinessSession) {
        return answerCustomer(std::nullopt);
    };
    extra.pickQuotationToCharge = extra.openReplacementPicker;
    extra.addQuotationToCart = addNoQuotation;
    Sale::SaleScreen *screen = open();
    for (int i = 0; i < 2; ++i) {
        driver->type(u"saleSearchField"_s, u"REF"_s);
        driver->press(u"saleSearchField"_s, Qt::Key_Return);
        ASSERT_TRUE(waitUntil(
            [&, i] { return cart->lineCount() == 1 && cart->lines().front().quantity == i + 1; }));
    }
    const QString expected = u"Total "_s + Core::formatMoney(cart->cartTotal());
    ASSERT_EQ(expected, u"Total $1,673.00"_s);
    const auto rectIn = [](const QWidget *w, const QWidget *in) {
        return QRect(w->mapTo(in, QPoint()), w->size());
    };
    for (const QSize size : {QSize(720, 600), QSize(1400, 900), QSize(800, 900), QSize(799, 900),
                             QSize(560, 500), QSize(600, 560), QSize(1000, 700)}) {
        SCOPED_TRACE(QStringLiteral("%1×%2").arg(size.width()).arg(size.height()).toStdString());
        frame->resize(size);
        ASSERT_TRUE(waitUntil([&] { return screen->size().width() <= size.width(); }));
        TestSupport::settle();
        if (!screen->isWideLayout())
            continue; // the sheet has its own test
        const QWidget *panel = driver->find(u"ticketPanel"_s);
        const auto *total = driver->find<QLabel>(u"ticketTotal"_s);
        EXPECT_EQ(total->text(), expected);
        const QRect shown = rectIn(total, panel);
        EXPECT_GE(shown.width(), total->fontMetrics().horizontalAdvance(total->text()));
        EXPECT_TRUE(panel->rect().contains(shown));
        for (const char *beside : {"clearTicketButton", "chargeButton", "moreOptionsButton"}) {
            const QWidget *button = driver->tryFind(QString::fromLatin1(beside));
            if (button && button->isVisible()) {
                EXPECT_FALSE(rectIn(button, panel).intersects(shown)) << beside;
            }
        }
        const auto *title = driver->find<QLabel>(u"lineTitle0"_s);
        const auto *subtitle = driver->find<QLabel>(u"lineSubtitle0"_s);
        const QWidget *tile = driver->find(u"ticketLine0"_s);
        EXPECT_GE(title->height(), title->heightForWidth(title->width()));
        EXPECT_LE(rectIn(title, tile).bottom(), rectIn(subtitle, tile).top());
        EXPECT_LE(rectIn(subtitle, tile).bottom(), tile->rect().bottom());
        const QWidget *actions = driver->find(u"cartActions"_s);
        for (const QToolButton *button : actions->findChildren<QToolButton *>()) {
            if (!button->isVisible())
                continue;
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_GE(button->width(), button->sizeHint().width());
            EXPECT_LE(button->geometry().right(), actions->contentsRect().right());
        }
    }
}

// A weighed line's editor (the weight field, its unit, the steps) fits the ticket column beside the
// catalog at the narrowest wide layout: neither it nor the line tiles above it reach past the
// column, where their right side was cut off.
TEST_F(SaleScreenTest, AWeighedLineAndItsEditorStayInsideTheTicketColumn)
{
    Sale::SaleScreen *screen = open();
    TestSupport::DialogAnswers answers;
    answers.submitForm(
        {{u"Cantidad en kg (ej. 0.750)"_s, u"0.500"_s}, {u"o importe a cobrar ($)"_s, QString()}});
    clickTile(u"Carne molida"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"lineEditor"_s); }));
    for (const QSize size : {QSize(1400, 900), QSize(720, 600), QSize(640, 480)}) {
        SCOPED_TRACE(QStringLiteral("%1×%2").arg(size.width()).arg(size.height()).toStdString());
        frame->resize(size);
        ASSERT_TRUE(waitUntil([&] { return screen->size().width() <= size.width(); }));
        TestSupport::settle();
        ASSERT_TRUE(screen->isWideLayout());
        const auto *lines = driver->find<QScrollArea>(u"ticketLines"_s);
        const QWidget *view = lines->viewport();
        EXPECT_LE(lines->widget()->width(), view->width());
        for (const char *name : {"ticketLine0", "lineEditor"}) {
            const QWidget *part = driver->find(QString::fromLatin1(name));
            EXPECT_LE(part->mapTo(view, QPoint(part->width(), 0)).x(), view->width()) << name;
        }
    }
}

TEST_F(SaleScreenTest, LayoutFollowsTheWindowSize)
{
    Sale::SaleScreen *screen = open();
    struct Case
    {
        QSize window;
        bool wide;
    };
    for (const Case c : {Case{{1000, 700}, true}, Case{{700, 700}, false}, Case{{640, 480}, true},
                         Case{{540, 400}, false}}) {
        SCOPED_TRACE(
            QStringLiteral("%1×%2").arg(c.window.width()).arg(c.window.height()).toStdString());
        frame->resize(c.window);
        ASSERT_TRUE(waitUntil([&] { return screen->isWideLayout() == c.wide; }));
        TestSupport::settle();
        const QRect pane = screen->catalogPane()->geometry();
        const QRect ticket = screen->ticketSheet()->geometry();
        EXPECT_EQ(driver->isShown(u"agarradera-ticket"_s), !c.wide);
        if (c.wide) {
            EXPECT_EQ(ticket.left(), pane.right() + 1); // the ticket stands beside the catalog
            EXPECT_EQ(ticket.height(), screen->height());
        } else {
            EXPECT_EQ(ticket.bottom(), screen->height() - 1); // a sheet at the bottom, full width
            EXPECT_EQ(ticket.width(), screen->width());
            const double collapsed = screen->ticketSheet()->fractions().collapsed;
            EXPECT_NEAR(pane.height(), screen->height() * (1 - collapsed), 1.0);
        }
    }
}

TEST_F(SaleScreenTest, SheetHandleTapOpensAndDragFollows)
{
    frame->resize(400, 700);
    Sale::SaleScreen *screen = open();
    ASSERT_TRUE(waitUntil([&] { return !screen->isWideLayout(); }));
    Sale::TicketSheet *sheet = screen->ticketSheet();
    EXPECT_DOUBLE_EQ(sheet->fraction(), 0.5);
    QWidget *handle = driver->find(u"agarradera-ticket"_s);
    ASSERT_TRUE(handle);
    QTest::mouseClick(handle, Qt::LeftButton, {}, handle->rect().center());
    ASSERT_TRUE(waitUntil([&] { return sheet->fraction() == sheet->fractions().expanded; }));
    const int top = sheet->geometry().top();

    // Dragging down by 70 px follows the finger at once, 1.4 times as fast.
    // The finger's screen positions stay put while the handle moves under it.
    const QPoint start = handle->rect().center();
    const QPoint origin = handle->mapToGlobal(QPoint());
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, handle->mapFromGlobal(origin + at), origin + at, Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(0, 35), Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(0, 70), Qt::LeftButton);
    const double expected = sheet->fractions().expanded - 70.0 / screen->height() * 1.4;
    EXPECT_NEAR(sheet->fraction(), expected, 1e-9);
    EXPECT_GT(sheet->geometry().top(), top);
    TestSupport::spin(std::chrono::milliseconds(150)); // a pause before letting go is no fling
    send(QEvent::MouseButtonRelease, start + QPoint(0, 70), Qt::NoButton);
    TestSupport::settle();
    auto *slide = sheet->findChild<QVariantAnimation *>();
    ASSERT_TRUE(slide);
    EXPECT_NE(slide->state(), QAbstractAnimation::Running) << "the sheet stays where it was let go";
    EXPECT_NEAR(sheet->fraction(), expected, 1e-9);

    QTest::mouseClick(handle, Qt::LeftButton, {}, handle->rect().center());
    ASSERT_TRUE(waitUntil([&] { return sheet->fraction() == sheet->fractions().collapsed; }));
}

// The points of customer A arrive after the cashier chose B: B stays, with B's own points.
TEST_F(SaleScreenTest, PointsOfAnEarlierCustomerDoNotReplaceALaterOne)
{
    std::map<QString, Core::Ui::Completion<Core::Json>> points;
    reads->points = [&points](QString id) { return waitFor(points[id]); };
    customers = {json(R"({"id":"A","nombre":"Ana","puntos":1})"),
                 json(R"({"id":"B","nombre":"Beto","puntos":2})")};
    rows.promotions.push_back(json(R"({"id":"le","nombre":"Visitas","tipo":"lealtad","n":10,
        "fecha_inicio":"2026-01-01","fecha_fin":"2026-12-31"})"));
    open();
    driver->click(u"customerTile"_s);
    ASSERT_TRUE(waitUntil([&] { return points.count(u"A"_s) == 1; }));
    driver->click(u"customerTile"_s);
    ASSERT_TRUE(waitUntil([&] { return points.count(u"B"_s) == 1; }));
    points[u"A"_s].complete(40);
    TestSupport::settle();
    EXPECT_EQ(driver->text(u"customerName"_s), u"Beto"_s);
    points[u"B"_s].complete(7);
    ASSERT_TRUE(
        waitUntil([&] { return driver->text(u"customerPoints"_s) == u"Visitas acumuladas: 7"_s; }));
    EXPECT_EQ(Core::text(*cart->customer(), "id"), u"B"_s);
}

TEST_F(SaleScreenTest, FailedReloadKeepsRowsAndPromotionsAndSaysWhy)
{
    bool fail = false;
    reads->catalog = [this, &fail] { return fail ? failRows() : answerRows(rows); };
    Sale::SaleScreen *screen = open();
    ASSERT_EQ(cart->promotions().size(), 1u);
    fail = true;
    driver->click(u"reloadCatalogButton"_s);
    ASSERT_TRUE(waitUntil([&] { return !noticeShown().isEmpty(); }));
    EXPECT_EQ(noticeShown(), u"No se pudo cargar el catálogo: Sin conexión de prueba"_s);
    EXPECT_EQ(screen->catalog()->size(), 4);
    EXPECT_EQ(cart->promotions().size(), 1u);
}

// An older load that ends after a newer one must not put its older rows back.
TEST_F(SaleScreenTest, OverlappingLoadsKeepTheNewestRows)
{
    std::vector<Core::Ui::Completion<Sale::SaleCatalogRows>> pending;
    reads->catalog = [&pending] {
        pending.emplace_back();
        return waitFor(pending.back());
    };
    Sale::SaleCatalogRows older = rows;
    older.products = json(R"([{"id":"viejo","nombre":"Viejo","precio":1}])");
    auto *screen = new Sale::SaleScreen(*cart, reads, session(), extra);
    navigator()->setHome(screen);
    screen->reloadCatalog();
    ASSERT_EQ(pending.size(), 2u);
    pending[1].complete(rows);
    ASSERT_TRUE(waitUntil([&] { return screen->catalog()->size() == 4; }));
    pending[0].complete(older);
    TestSupport::settle();
    EXPECT_EQ(screen->catalog()->size(), 4);
    EXPECT_EQ(screen->catalog()->at(0).id, u"agua"_s);
}

// A code scanned before the register has a catalog on screen (its kept copy still being read, or
// its first read under way) waits for it and lands on the ticket, instead of "No se encontró" for
// a product the device knows; when the reads end with nothing, nothing is added and the load's
// own notice stays.
TEST_F(SaleScreenTest, ACodeScannedBeforeTheCatalogShowsWaitsForIt)
{
    enum class Fresh { Answers, Fails };
    struct Case
    {
        const char *name;
        bool keptCopy;
        Fresh fresh;
        int lines;
    };
    for (const Case c : {Case{"the kept copy is still being read", true, Fresh::Answers, 1},
                         Case{"nothing kept, the first read under way", false, Fresh::Answers, 1},
                         Case{"nothing kept, the first read fails", false, Fresh::Fails, 0}}) {
        SCOPED_TRACE(c.name);
        cart->clearCart();
        Core::Ui::Completion<std::optional<Sale::SaleCatalogRows>> kept;
        Core::Ui::Completion<Sale::SaleCatalogRows> fresh;
        reads->kept = [&kept] { return waitFor(kept); };
        reads->catalog = [&] { return c.fresh == Fresh::Fails ? failRows() : waitFor(fresh); };
        navigator()->setHome(new Sale::SaleScreen(*cart, reads, session(), extra));
        driver->type(u"saleSearchField"_s, u"7501055300013"_s);
        driver->press(u"saleSearchField"_s, Qt::Key_Return);
        TestSupport::settle();
        EXPECT_TRUE(cart->cartIsEmpty());
        EXPECT_FALSE(noticeShown().startsWith(u"No se encontró"_s)) << noticeShown().toStdString();

        kept.complete(c.keptCopy ? std::optional(rows) : std::nullopt);
        if (!c.keptCopy && c.fresh == Fresh::Answers)
            fresh.complete(rows);
        EXPECT_TRUE(waitUntil([&] { return cart->lineCount() == c.lines; }));
        TestSupport::settle();
        EXPECT_EQ(cart->lineCount(), c.lines);
        if (c.lines == 1) {
            EXPECT_EQ(cart->line(0).description, u"Agua 1 L"_s);
        }
        if (c.fresh == Fresh::Fails) {
            EXPECT_TRUE(noticeShown().startsWith(u"No se pudo cargar el catálogo"_s))
                << noticeShown().toStdString();
        } else
            EXPECT_FALSE(noticeShown().startsWith(u"No se encontró"_s));
        if (c.keptCopy)
            fresh.complete(rows); // the backend's read ends too
        TestSupport::settle();
    }
}

TEST_F(SaleScreenTest, ClosingTheScreenWhileLoadingTouchesNothing)
{
    Core::Ui::Completion<Sale::SaleCatalogRows> pending;
    reads->catalog = [&pending] { return waitFor(pending); };
    auto *screen = new Sale::SaleScreen(*cart, reads, session(), extra);
    navigator()->setHome(screen);
    navigator()->setHome(new QWidget); // the shell builds another tab's screen
    pending.complete(rows);
    // The cart is the shell's: it still gets the promotions.
    EXPECT_TRUE(waitUntil([&] { return cart->promotions().size() == 1u; }));
}

// Choosing the promotion adds as many units as it needs to apply: n is 2 and m is 1, so two waters
// enter the cart, 40 in all, and one of them, 20, is taken off.
TEST_F(SaleScreenTest, PromotionListAddsTheBuyCountOfTakeNPayM)
{
    rows.promotions =
        json(R"([{"id":"2x1","nombre":"Agua 2x1","tipo":"nxm","n":2,"m":1,"aplica":"producto",
        "objetivos":["agua"],"fecha_inicio":"2026-01-01","fecha_fin":"2026-12-31"}])");
    open();
    driver->click(u"promotionsButton"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->tryFind(u"choice0"_s) != nullptr; }));
    // The choice carries the promotion's name on its first line; the line break in the check keeps
    // a longer name from passing.
    EXPECT_TRUE(driver->text(u"choice0"_s).startsWith(u"Agua 2x1\n"_s));
    driver->click(u"choice0"_s);
    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
    EXPECT_DOUBLE_EQ(cart->line(0).quantity, 2);
    EXPECT_DOUBLE_EQ(cart->line(0).promotionDiscount, 20);
    EXPECT_EQ(driver->text(u"ticketTotal"_s), u"Total $20.00"_s);
}

} // namespace

namespace {

// Options, a membership without a customer and a service whose price may change: what the cashier
// is asked before a line exists, and what dismissing each question leaves.
TEST_F(SaleScreenTest, QuestionsBeforeAddingAndWhatDismissingLeaves)
{
    rows.products.push_back(json(R"({"id":"torta","nombre":"Torta","precio":60,
        "atributos":{"tamano":"Grande","opciones":["Sin cebolla","Con todo"]}})"));
    open();

    // The option chooser: dismissed adds nothing; a choice joins the size in the note.
    clickTile(u"Torta"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->tryFind(u"choice0"_s) != nullptr; }));
    navigator()->popToFirst();
    TestSupport::settle();
    EXPECT_TRUE(cart->cartIsEmpty());
    clickTile(u"Torta"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->tryFind(u"choice0"_s) != nullptr; }));
    driver->click(u"choice0"_s);
    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
    EXPECT_EQ(cart->line(0).description, u"Torta (Grande, Sin cebolla)"_s);

    // A membership with no customer asks for one; cancelling the picker adds nothing.
    clickTile(u"Plan mensual"_s);
    TestSupport::settle();
    EXPECT_EQ(cart->lineCount(), 1);
    customers = {json(R"({"id":"c","nombre":"Ana"})")};
    clickTile(u"Plan mensual"_s);
    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 2; }));
    EXPECT_EQ(driver->text(u"customerName"_s), u"Ana"_s);
}

TEST_F(SaleScreenTest, EditablePriceOfAServiceAndItsNegativeEntry)
{
    rows.services = json(
        R"([{"id":"corte","nombre":"Corte de cabello","precio":150,"atributos":{"precio_editable":true}}])");
    open();
    driver->type(u"saleSearchField"_s, u"corte"_s);
    driver->press(u"saleSearchField"_s, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
    TestSupport::DialogAnswers answers;
    // The two forms serve the two clicks in order: -1 is refused with a notice and leaves 150,
    // then 120.456 is accepted and rounded to 120.46.
    answers.submitForm({{u"Precio"_s, u"-1"_s}});
    answers.submitForm({{u"Precio"_s, u"120.456"_s}});
    driver->click(u"ticketLine0"_s); // a service line with an editable price opens the price dialog
    ASSERT_TRUE(waitUntil([&] { return noticeShown() == u"El precio no puede ser negativo"_s; }));
    EXPECT_DOUBLE_EQ(cart->line(0).unitPrice, 150);
    driver->click(u"ticketLine0"_s);
    ASSERT_TRUE(waitUntil([&] { return cart->line(0).unitPrice == 120.46; }));
    EXPECT_EQ(answers.asked().value(0), u"form: Precio de Corte de cabello en esta venta"_s);
    // The list price is shown beside the changed one, so the line keeps both: 120.46 to charge and
    // 150 for comparison.
    EXPECT_EQ(driver->text(u"lineSubtitle0"_s), u"1 × $120.46 · precio de lista $150.00"_s);
}

// Keeps the checkout unfinished until the test completes it. The completion is taken by value, and
// its copies share one state, so the frame needs no reference to the test.
QCoro::Task<> untilDone(Core::Ui::Completion<bool> done)
{
    co_await done;
}

// "Cobrar" hands the checkout a host that answers for the screen and the shell's cart; once the
// screen is gone the host says so instead of pointing at it.
TEST_F(SaleScreenTest, ChargeHandsTheCheckoutAHostThatOutlivesTheScreenSafely)
{
    std::shared_ptr<Sale::CheckoutHost> seen;
    Core::Ui::Completion<bool> finish;
    extra.checkout = [&seen, finish](std::shared_ptr<Sale::CheckoutHost> host) {
        seen = host;
        host->cart()->startCharging(); // as the checkout does while the sale is sent
        return untilDone(finish);
    };
    open();
    driver->type(u"saleSearchField"_s, u"7501055300013"_s);
    driver->press(u"saleSearchField"_s, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
    driver->click(u"chargeButton"_s);
    ASSERT_TRUE(waitUntil([&] { return seen != nullptr; }));
    EXPECT_EQ(driver->text(u"chargeButton"_s), u"Cobrando…"_s);
    EXPECT_FALSE(driver->find(u"chargeButton"_s)->isEnabled());
    EXPECT_EQ(seen->cart().data(), cart.get());
    EXPECT_TRUE(seen->stillShown());
    // Busy: a tile adds nothing while the sale is being charged.
    clickTile(u"Corte de cabello"_s);
    TestSupport::settle();
    EXPECT_EQ(cart->lineCount(), 1);

    navigator()->setHome(new QWidget);
    EXPECT_FALSE(seen->stillShown());
    EXPECT_TRUE(waitUntil([&] { return seen->hostWidget() == nullptr; }));
    seen->reloadCatalog(); // no screen: nothing to do, nothing to crash
    seen->focusScanField();
    cart->finishCharging(false);
    finish.complete(true);
    TestSupport::settle();
}

// At 700 × 480 there is little height for the ticket, so the row of buttons gives way to one menu.
// It lists two entries: the replacement and quotation hooks are unset, and the default admin role
// may give discounts.
TEST_F(SaleScreenTest, CompactWindowPutsTheCartActionsInTheMenu)
{
    frame->resize(700, 480);
    open();
    driver->type(u"saleSearchField"_s, u"corte"_s);
    driver->press(u"saleSearchField"_s, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
    EXPECT_FALSE(driver->isShown(u"promotionsButton"_s));
    ASSERT_TRUE(driver->isShown(u"moreOptionsButton"_s));
    QStringList entries;
    // The entries are read from the button's own menu without opening it, so no popup has to be
    // closed afterwards.
    for (QAction *action : driver->find<QToolButton>(u"moreOptionsButton"_s)->menu()->actions())
        entries << action->text();
    EXPECT_EQ(entries, QStringList({u"Promociones"_s, u"Descuento a la venta"_s}));
}

} // namespace
