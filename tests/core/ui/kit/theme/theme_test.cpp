#include "core/ui/kit/theme/theme.h"

#include "contrast.h"
#include "support.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every colour name of the application style sheet is filled in for both schemes: a name left as
// "$name$" makes the style sheet invalid and silently drops the rules after it.
TEST(Theme, TheStyleSheetOfEitherSchemeNamesNoUnknownColour)
{
    Core::Ui::installTheme();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Core::Ui::setColorSchemeOverride(dark);
        const QString sheet = qApp->styleSheet();
        EXPECT_FALSE(sheet.isEmpty());
        EXPECT_EQ(sheet.indexOf(u'$'), -1) << sheet.mid(sheet.indexOf(u'$') - 40, 80).toStdString();
    }
    Core::Ui::setColorSchemeOverride(std::nullopt);
}

} // namespace

namespace {

// A check box or a radio button as a form shows it, painted on the page's background.
QImage paintedCheckBox(bool radio, bool checked, QRect *indicator)
{
    QWidget page;
    page.setAttribute(Qt::WA_StyledBackground);
    page.setObjectName(u"navigator"_s); // the page colour of the style sheet
    QAbstractButton *box =
        radio ? static_cast<QAbstractButton *>(new QRadioButton(u"Apaisado"_s, &page))
              : new QCheckBox(u"Solo en un horario"_s, &page);
    box->setChecked(checked);
    box->move(10, 10);
    box->adjustSize();
    page.resize(box->width() + 20, box->height() + 20);
    page.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
    QStyleOptionButton option;
    option.initFrom(box);
    *indicator =
        box->style()
            ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                             &option, box)
            .translated(box->pos());
    return page.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The box of a check box and the ring of a radio button (the toolkit's print dialog has them) are
// control parts: 3:1 against the page in both schemes, chosen or not, and the tick or dot 3:1
// against the box's fill.
TEST(Theme, CheckBoxesStandOutInBothSchemes)
{
    Core::Ui::installTheme();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Core::Ui::setColorSchemeOverride(dark);
        for (const bool radio : {false, true}) {
            SCOPED_TRACE(radio ? "radio button" : "check box");
            for (const bool checked : {false, true}) {
                SCOPED_TRACE(checked ? "chosen" : "not chosen");
                QRect indicator;
                const QImage image = paintedCheckBox(radio, checked, &indicator);
                ASSERT_FALSE(indicator.isEmpty());
                const QColor page = image.pixelColor(2, 2);
                EXPECT_GE(TestSupport::strongestContrast(image, indicator, page), 3.0);
                if (checked && !radio) {
                    // The fill is what most of the box shows; the tick is what stands out from it.
                    const QColor fill = image.pixelColor(indicator.left() + 2, indicator.top() + 2);
                    EXPECT_GE(TestSupport::strongestContrast(image, indicator, fill), 3.0);
                }
                if (checked && radio) { // the dot in the middle of the ring
                    EXPECT_GE(TestSupport::contrast(image.pixelColor(indicator.center()), page),
                              3.0);
                }
            }
        }
    }
    Core::Ui::setColorSchemeOverride(std::nullopt);
}

// A button that opens a menu ("⋮") shows its own mark only: no drop-down arrow of the style under
// it.
TEST(Theme, AMenuButtonDrawsNoArrowOfItsOwn)
{
    Core::Ui::installTheme();
    const auto painted = [](bool withMenu) {
        QWidget page;
        auto *button = new QToolButton(&page);
        button->setText(u"⋮"_s);
        button->setFixedSize(40, 40);
        QMenu menu;
        menu.addAction(u"Cotización"_s);
        if (withMenu) {
            button->setPopupMode(QToolButton::InstantPopup);
            button->setMenu(&menu);
        }
        page.resize(60, 60);
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        return button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_EQ(painted(true), painted(false));
}
