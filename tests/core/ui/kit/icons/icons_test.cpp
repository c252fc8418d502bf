// The icon catalogue: each icon draws a picture of its own, and an icon in a role of the scheme
// shows that role's colour of the scheme in use whenever it is painted, without anyone setting it
// again after a switch between light and dark.
#include "core/session/hometabs.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/icons/iconview.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/searchicon.h"
#include "uitest.h"

#include <QImage>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;
using Core::Ui::ColorScheme;
using Core::Ui::Icon;
using TestSupport::ink;

namespace {

TEST(IconCatalogue, EveryIconDrawsAPictureOfItsOwn)
{
    std::vector<QImage> drawn;
    for (int i = 0; i < Core::Ui::IconCount; ++i) {
        SCOPED_TRACE(i);
        const QImage image = Core::Ui::iconPixmap(Icon(i), 24, Qt::black).toImage();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(inked, 20);
        for (std::size_t j = 0; j < drawn.size(); ++j)
            EXPECT_NE(image, drawn[j]) << "looks like icon " << j;
        drawn.push_back(image);
    }
}

// The tab definitions name their icons; a misspelt name has none (the program's wiring test checks
// every registered tab).
TEST(IconCatalogue, ATabsIconNameFindsItsIcon)
{
    EXPECT_EQ(Core::Ui::iconNamed(u"point_of_sale"), Icon::PointOfSale);
    EXPECT_EQ(Core::Ui::iconNamed(Core::changeBusinessIcon()), Icon::SwapHoriz);
    EXPECT_FALSE(Core::Ui::iconNamed(u"point-of-sale"));
}

struct ShownIcon
{
    const char *name;
    // Builds the widget in `host` and returns the part of it that shows the icon.
    std::function<QWidget *(QWidget *host)> build;
    bool followsScheme = true;
};

void PrintTo(const ShownIcon &c, std::ostream *os)
{
    *os << c.name;
}

class IconOnScreen : public ::testing::TestWithParam<ShownIcon>
{
protected:
    void SetUp() override
    {
        Core::Ui::installTheme();
        Core::Ui::setColorSchemeOverride(false);
    }
    void TearDown() override { Core::Ui::setColorSchemeOverride(std::nullopt); }

    // A shown window holding the case's widget; the part that shows the icon.
    QWidget *shown(std::unique_ptr<QWidget> &window)
    {
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        QWidget *part = GetParam().build(window.get());
        column->addWidget(part->parentWidget() == window.get() ? part : part->parentWidget());
        window->resize(240, 80);
        window->show();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return part->isVisible(); }));
        return part;
    }
};

TEST_P(IconOnScreen, APaintedIconTakesTheColourOfTheSchemeInUse)
{
    std::unique_ptr<QWidget> window;
    QWidget *part = shown(window);
    const QImage light = ink(part);

    Core::Ui::setColorSchemeOverride(true);
    const QImage dark = ink(part);
    // The same icon built while the dark scheme is in use paints the same pixels.
    std::unique_ptr<QWidget> builtDark;
    const QImage fresh = ink(shown(builtDark));
    EXPECT_EQ(dark, fresh);
    if (GetParam().followsScheme) {
        EXPECT_NE(dark, light);
    } else
        EXPECT_EQ(dark, light);

    Core::Ui::setColorSchemeOverride(false);
    EXPECT_EQ(ink(part), light);
}

QToolButton *toolButton(QWidget *host, bool enabled)
{
    auto *button = new QToolButton(host);
    button->setIcon(Core::Ui::icon(Icon::Refresh, &ColorScheme::onSurfaceVariant));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setEnabled(enabled);
    return button;
}

INSTANTIATE_TEST_SUITE_P(
    , IconOnScreen,
    ::testing::Values(
        ShownIcon{"ToolButton", [](QWidget *host) -> QWidget * { return toolButton(host, true); }},
        ShownIcon{"DisabledToolButton",
                  [](QWidget *host) -> QWidget * { return toolButton(host, false); }},
        ShownIcon{"IconView",
                  [](QWidget *host) -> QWidget * {
                      return new Core::Ui::IconView(
                          Core::Ui::icon(Icon::Shop, &ColorScheme::primary, 28), 28, host);
                  }},
        ShownIcon{"SearchField",
                  [](QWidget *host) -> QWidget * {
                      auto *field = new QLineEdit(host);
                      Core::Ui::addSearchIcon(field);
                      return field->findChild<QToolButton *>();
                  }},
        ShownIcon{"FixedColour",
                  [](QWidget *host) -> QWidget * {
                      return new Core::Ui::IconView(
                          Core::Ui::iconInColor(Icon::CheckCircle, QColor(76, 175, 80), 18), 18,
                          host);
                  },
                  false}),
    [](const ::testing::TestParamInfo<ShownIcon> &info) { return std::string(info.param.name); });

} // namespace
