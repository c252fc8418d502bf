#include "catalog/ui/promotions/promotioneditordialog.h"
#include "core/ui/kit/frame/dialoglayer.h"

#include "uitest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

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

// A blank save lists the four messages at once, outlines both dates and keeps the editor open; the
// messages follow the typing from then on.
TEST_F(PromotionEditor, BlankSaveListsEveryMessageAndStaysOpen)
{
    open();
    EXPECT_FALSE(widget(u"promoMessages"_s)->isVisible());
    ASSERT_TRUE(driver->click(u"promoSave"_s));
    EXPECT_EQ(
        driver->text(u"promoMessages"_s),
        u"Escribe el nombre\nLa fecha de inicio es obligatoria\nLa fecha de fin es obligatoria\n"
        "El porcentaje va de 1 a 100"_s);
    EXPECT_TRUE(driver->find(u"promoStart"_s)->property("missing").toBool());
    EXPECT_TRUE(driver->find(u"promoEnd"_s)->property("missing").toBool());
    ASSERT_TRUE(driver->type(u"promoName"_s, u"Verano"_s));
    ASSERT_TRUE(driver->type(u"promoValue"_s, u"10"_s));
    EXPECT_EQ(driver->text(u"promoMessages"_s),
              u"La fecha de inicio es obligatoria\nLa fecha de fin es obligatoria"_s);
    EXPECT_FALSE(result.has_value());
}

// An edited row saves the whole row content; a cancelled editor yields nothing.
TEST_F(PromotionEditor, SavesTheRowOrNothing)
{
    open(*Core::parseJson(QByteArray(R"({"id":"p9","nombre":"2x1","tipo":"nxm","n":2,"m":1,
        "fecha_inicio":"2025-06-01","fecha_fin":"2025-06-30","dias":[5]})")));
    EXPECT_EQ(driver->text(u"promoStart"_s), u"Inicio 01/06/2025"_s);
    EXPECT_TRUE(driver->find<QPushButton>(u"promoDay5"_s)->isChecked());
    driver->find<QPushButton>(u"promoDay1"_s)->click();
    ASSERT_TRUE(driver->click(u"promoSave"_s));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((**result)["dias"], Core::Json::array({1, 5}));
    EXPECT_EQ((**result)["n"], 2);
    EXPECT_FALSE((**result).contains("id"));
    spin(std::chrono::milliseconds(20));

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
