// Every tab of the wired program at the window sizes a shop uses, from a wide screen down to a
// small laptop's half: nothing a user reads or presses reaches past the side of the window, or of
// the scrolling area it sits in, where no one could see or reach it.
#include "wholesalefixture.h"

#include "core/ui/shell/homeshell.h"

#include "dialoganswers.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

using namespace E2E;
using namespace Qt::StringLiterals;

namespace {

class WindowSizes : public WholeSaleApp
{
protected:
    // Until the program has no request on its way and nothing queued: the tab shows its data.
    void settleReads()
    {
        TestSupport::settleWhile([&] { return run->backend().requestsInFlight() > 0; });
    }

    // The texts, buttons and fields shown whose right side lies past the window's, or past the
    // shown part of a scrolling area holding them, each as "what: its right side > the limit".
    QStringList outOfSight() const
    {
        QStringList out;
        QWidget *window = host.get();
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(window) || w->width() <= 0)
                continue;
            QString what;
            if (auto *label = qobject_cast<QLabel *>(w))
                what = label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                what = button->text();
            else if (!qobject_cast<QLineEdit *>(w))
                continue;
            if (what.isEmpty())
                what = w->objectName();
            int limit = window->width();
            for (QWidget *up = w->parentWidget(); up && up != window; up = up->parentWidget())
                if (auto *area = qobject_cast<QAbstractScrollArea *>(up))
                    limit = std::min(
                        limit,
                        area->viewport()->mapTo(window, QPoint(area->viewport()->width(), 0)).x());
            const int right = w->mapTo(window, QPoint(w->width(), 0)).x();
            if (right > limit)
                out << u"%1: %2 > %3"_s.arg(what.left(60)).arg(right).arg(limit);
        }
        return out;
    }

    void expectAllInSight(const QString &where)
    {
        settleReads();
        const QStringList out = outOfSight();
        EXPECT_TRUE(out.isEmpty()) << where.toStdString() << "\n"
                                   << out.join(u"\n"_s).toStdString();
    }
};

// Narrowed step by step, as a window made smaller is, so a screen that kept the width of a wider
// window shows too. The business settings are left to their own tests.
TEST_F(WindowSizes, NothingOfATabReachesPastItsSide)
{
    ASSERT_NO_FATAL_FAILURE(signInToBusinesses());
    ASSERT_NO_FATAL_FAILURE(openFirstBusiness());
    auto *shell = host->findChild<Core::Ui::HomeShell *>();
    ASSERT_NE(shell, nullptr);
    // The first run's question about the payment methods, over the register.
    ASSERT_TRUE(waitForWidget(u"paymentMethodsSave"_s));
    for (const QSize size : {QSize(1400, 900), QSize(720, 600), QSize(480, 600)}) {
        host->resize(size);
        expectAllInSight(u"the payment methods at %1"_s.arg(size.width()));
    }
    driver->click(u"paymentMethodsSave"_s);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !driver->isShown(u"paymentMethodsSave"_s); }));
    // A weighed line selected on the ticket, with its editor under it.
    TestSupport::DialogAnswers answers;
    answers.submitForm(
        {{u"Cantidad en kg (ej. 0.750)"_s, u"0.500"_s}, {u"o importe a cobrar ($)"_s, QString()}});
    driver->type(u"saleSearchField"_s, u"queso fresco"_s);
    driver->press(u"saleSearchField"_s, Qt::Key_Return);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return driver->isShown(u"lineEditor"_s); }));

    const QList<Core::HomeTab> tabs = shell->tabs();
    for (const QSize size : {QSize(1400, 900), QSize(720, 600), QSize(480, 600)}) {
        host->resize(size);
        for (int i = 0; i < tabs.size(); ++i) {
            if (tabs.at(i).key == u"settings"_s)
                continue;
            shell->selectTab(i);
            expectAllInSight(
                u"%1 at %2×%3"_s.arg(tabs.at(i).label).arg(size.width()).arg(size.height()));
        }
    }
}

} // namespace
