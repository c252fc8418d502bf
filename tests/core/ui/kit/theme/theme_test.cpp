#include "core/ui/kit/theme/theme.h"

#include "support.h"

#include <QApplication>

#include <gtest/gtest.h>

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
