#include "catalog/ui/promotions/promotioneditordialog.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/outlinedfield.h"

#include "uitest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using namespace TestSupport;

namespace {

class PromotionEditor : public UiTest
{
protected:
    std::optional<std::optional<Core::Json>> result;

    Catalog::Ui::PromotionEditorDialog *open(Core::Json initial = Core::Json::object())
    {
        Catalog::PromotionTargetLists lists;
        lists.products = {{u"p1"_s, u"Coca"_s}, {u"p2"_s, u"Pan"_s}};
        lists.services = {{u"s1"_s, u"Corte"_s}};
        auto task = Catalog::Ui::PromotionEditorDialog::edit(frame.get(), std::move(initial), lists,
                                                             QDate(2025, 6, 1));
        QCoro::connect(std::move(task), frame.get(),
                       [this](std::optional<Core::Json> r) { result = r; });
        return driver->find<Catalog::Ui::PromotionEditorDialog>(u"promotionEditor"_s);
    }
    // Hidden widgets too.
    QWidget *widget(const QString &name) const
    {
        auto *found = frame->findChild<QWidget *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void chooseKind(Sale::PromotionKind kind)
    {
        auto *box = driver->find<QComboBox>(u"promoKind"_s);
        box->setCurrentIndex(box->findData(int(kind)));
    }
};

} // namespace

// Each kind shows only its own fields; the combo hides the scope and shows the pieces button.
TEST_F(PromotionEditor, EachKindShowsItsOwnFields)
{
    open();
    EXPECT_EQ(driver->text(u"promoStart"_s), u"Inicio *"_s);
    struct Case
    {
        Sale::PromotionKind kind;
        QStringList shown;
        QStringList hidden;
    };
    using K = Sale::PromotionKind;
    const Case cases[] = {
        {K::Percentage,
         {u"promoValue"_s, u"promoScope"_s},
         {u"promoN"_s, u"promoTiers"_s, u"promoTargets"_s}},
        {K::TakeNPayM, {u"promoN"_s, u"promoM"_s}, {u"promoValue"_s, u"promoTiers"_s}},
        {K::Loyalty, {u"promoN"_s}, {u"promoM"_s, u"promoValue"_s}},
        {K::Tiers, {u"promoTiers"_s}, {u"promoValue"_s, u"promoN"_s}},
        {K::Combo, {u"promoValue"_s, u"promoTargets"_s}, {u"promoScope"_s, u"promoN"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        chooseKind(c.kind);
        for (const QString &name : c.shown)
            EXPECT_TRUE(widget(name)->isVisible()) << name.toStdString();
        for (const QString &name : c.hidden)
            EXPECT_FALSE(widget(name)->isVisible()) << name.toStdString();
    }
}

// A blank save puts each message under the part it is about, outlines both dates and keeps the
// editor open; the messages follow the typing from then on.
TEST_F(PromotionEditor, BlankSaveShowsEachMessageUnderItsPartAndStaysOpen)
{
    open();
    const QStringList lines = {u"promoNameProblem"_s, u"promoDatesProblem"_s,
                               u"promoValueProblem"_s, u"promoTiersProblem"_s};
    for (const QString &line : lines)
        EXPECT_FALSE(widget(line)->isVisible()) << line.toStdString();
    ASSERT_TRUE(driver->click(u"promoSave"_s));
    EXPECT_EQ(driver->text(u"promoNameProblem"_s), u"Escribe el nombre"_s);
    EXPECT_EQ(driver->text(u"promoDatesProblem"_s),
              u"La fecha de inicio es obligatoria\nLa fecha de fin es obligatoria"_s);
    EXPECT_EQ(driver->text(u"promoValueProblem"_s), u"El porcentaje va de 1 a 100"_s);
    EXPECT_FALSE(widget(u"promoTiersProblem"_s)->isVisible());
    EXPECT_TRUE(driver->find(u"promoStart"_s)->property("missing").toBool());
    EXPECT_TRUE(driver->find(u"promoEnd"_s)->property("missing").toBool());
    ASSERT_TRUE(driver->type(u"promoName"_s, u"Verano"_s));
    ASSERT_TRUE(driver->type(u"promoValue"_s, u"10"_s));
    EXPECT_FALSE(widget(u"promoNameProblem"_s)->isVisible());
    EXPECT_FALSE(widget(u"promoValueProblem"_s)->isVisible());
    EXPECT_TRUE(widget(u"promoDatesProblem"_s)->isVisible());
    EXPECT_FALSE(result.has_value());
}

// In a window too low for the whole form, the first message is brought into view with its field;
// it is drawn in the error colour, and a refused tier list marks its field.
TEST_F(PromotionEditor, FirstMessageComesIntoViewInTheErrorColour)
{
    frame->resize(720, 600);
    open(*Core::parseJson(QByteArray(R"({"nombre":"Mayoreo","tipo":"mayoreo","escalones":[],
        "fecha_inicio":"2025-06-01","fecha_fin":"2025-06-30","hora_inicio":"9","hora_fin":"10"})")));
    auto *tiers = driver->find<QLineEdit>(u"promoTiers"_s);
    ASSERT_TRUE(driver->type(u"promoTiers"_s, u"12"_s)); // no price: refused
    auto *scroll = widget(u"promoTiersProblem"_s)->parentWidget()->parentWidget()->parentWidget();
    auto *area = qobject_cast<QScrollArea *>(scroll);
    ASSERT_NE(area, nullptr);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    ASSERT_TRUE(driver->click(u"promoSave"_s));
    QWidget *line = widget(u"promoTiersProblem"_s);
    EXPECT_EQ(driver->text(u"promoTiersProblem"_s), u"Escribe los escalones, p. ej. 12=9, 24=8"_s);
    settle();
    const QRect seen = area->viewport()->rect();
    EXPECT_TRUE(seen.contains(QRect(line->mapTo(area->viewport(), QPoint()), line->size())));
    EXPECT_TRUE(seen.contains(tiers->mapTo(area->viewport(), QPoint())));
    auto *field = qobject_cast<Core::Ui::OutlinedField *>(tiers->parentWidget());
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->hasError());

    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Core::Ui::setColorSchemeOverride(dark);
        const QImage picture =
            frame->grab(QRect(line->mapTo(frame.get(), QPoint()), line->size())).toImage();
        const QColor behind = picture.pixelColor(0, 0);
        // The pixel furthest from the background is the ink of the text.
        QColor ink = behind;
        int furthest = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                const int d = std::abs(c.red() - behind.red()) +
                              std::abs(c.green() - behind.green()) +
                              std::abs(c.blue() - behind.blue());
                if (d > furthest) {
                    furthest = d;
                    ink = c;
                }
            }
        const QColor error = Core::Ui::scheme(dark).error;
        EXPECT_LT(std::abs(ink.red() - error.red()) + std::abs(ink.green() - error.green()) +
                      std::abs(ink.blue() - error.blue()),
                  60)
            << ink.name().toStdString();
    }
    Core::Ui::setColorSchemeOverride(std::nullopt);
}

// The loyalty promotion's count says what it counts; the take-N kind keeps its own label.
TEST_F(PromotionEditor, TheCountFieldNamesWhatEachKindCounts)
{
    open();
    const auto label = [this] {
        return qobject_cast<Core::Ui::OutlinedField *>(widget(u"promoN"_s)->parentWidget())
            ->label();
    };
    chooseKind(Sale::PromotionKind::Loyalty);
    EXPECT_EQ(label(), u"Visitas pagadas para ganar una gratis"_s);
    chooseKind(Sale::PromotionKind::TakeNPayM);
    EXPECT_EQ(label(), u"Lleva"_s);
}

// An edited row saves the whole row content; a cancelled editor yields nothing.
TEST_F(PromotionEditor, SavesTheRowOrNothing)
{
    open(*Core::parseJson(QByteArray(R"({"id":"p9","nombre":"2x1","tipo":"nxm","n":2,"m":1,
        "fecha_inicio":"2025-06-01","fecha_fin":"2025-06-30","dias":[5]})")));
    EXPECT_EQ(driver->text(u"promoStart"_s), u"Inicio 01/06/2025"_s);
    // The name has the focus, selected: typing replaces it.
    auto *name = driver->find<QLineEdit>(u"promoName"_s);
    ASSERT_TRUE(waitUntil([&] { return frame->focusWidget() == name; }));
    EXPECT_EQ(name->selectedText(), u"2x1"_s);
    EXPECT_TRUE(driver->find<QPushButton>(u"promoDay5"_s)->isChecked());
    driver->find<QPushButton>(u"promoDay1"_s)->click();
    ASSERT_TRUE(driver->click(u"promoSave"_s));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((**result)["dias"], Core::Json::array({1, 5}));
    EXPECT_EQ((**result)["n"], 2);
    EXPECT_FALSE((**result).contains("id"));
    settle();

    open();
    ASSERT_TRUE(driver->click(u"promoCancel"_s));
    ASSERT_TRUE(waitUntil([&] { return result.has_value() && !result->has_value(); }));
}

// The outline of a missing date is drawn in the error colour of the scheme in use, also after a
// switch between light and dark with the editor open, and goes once the date is there.
TEST_F(PromotionEditor, MissingDateOutlineFollowsASwitchOfScheme)
{
    Core::Ui::setColorSchemeOverride(false);
    open();
    ASSERT_TRUE(driver->click(u"promoSave"_s));
    auto *start = driver->find(u"promoStart"_s);
    // The middle of the top edge is a straight stretch of the outline.
    const auto outline = [start] {
        return start->grab().toImage().pixelColor(start->width() / 2, 0);
    };
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue()) <
               40;
    };
    EXPECT_TRUE(near(outline(), Core::Ui::scheme(false).error)) << outline().name().toStdString();
    Core::Ui::setColorSchemeOverride(true);
    EXPECT_TRUE(near(outline(), Core::Ui::scheme(true).error)) << outline().name().toStdString();
    Core::Ui::setColorSchemeOverride(std::nullopt);
}
