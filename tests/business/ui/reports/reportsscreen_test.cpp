// The reports tab against the stand-in, driven as a user would: the figures it shows equal the
// stored sales, the chart follows the period, and exports pass the daily counter first.
#include "business/ui/reports/reportsscreen.h"

#include "../../reports/reportsstandin.h"
#include "business/ui/reports/reportbarrow.h"
#include "core/format/money.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/theme/colorscheme.h"
#include "core/ui/kit/theme/theme.h"
#include "standinuitest.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QFile>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Business::Ui;
using namespace TestSupport;
using namespace Qt::StringLiterals;

namespace {

// Drives a real ReportsScreen against a seeded database while the save and print dialogs are
// replaced by functions that record their calls in the fixture. Each test opens the screen, waits
// for loaded(), clicks controls found by object name, and then compares visible label texts,
// notices, the chosen period or database rows with what is expected. Loading and exporting finish
// while the event loop runs, so a result is awaited with waitUntil before it is read. Today is
// fixed at 2 March 2026, which the expected dates and totals depend on.
class ReportsScreenTest : public StandInUiTest
{
protected:
    void SetUp() override
    {
        StandInUiTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be asked about here before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        ReportSamples::seedSales(*db);
    }

    // Returns while the first load may still be running: callers wait for loaded() before they
    // read figures. The role decides who is signed in; the services keep a pointer to the fixture,
    // so a test can change m_path or m_printFailure after opening.
    ReportsScreen *open(const char *role = "gerente")
    {
        signInAs(role);
        ReportsScreenServices services;
        services.today = [] { return QDate(2026, 3, 2); };
        services.choosePath = [this](QWidget *, QString name, QString,
                                     QString) -> QCoro::Task<std::optional<QString>> {
            ++m_dialogs;
            m_suggested = name;
            const std::optional<QString> chosen =
                m_path; // a copy: the test reads m_path afterwards
            co_return chosen;
        };
        services.print = [this](QWidget *, Core::Ui::PrintJob job) -> QCoro::Task<bool> {
            // Counted and stored before the failure is thrown, so m_prints goes up for a failed
            // print too. The exception travels through the task to whoever awaits it.
            ++m_prints;
            m_job = job;
            if (m_printFailure)
                throw std::runtime_error("printer offline");
            co_return true;
        };
        auto *screen = new ReportsScreen(Business::Reports::ReportsBackend(*backend), session,
                                         std::move(services));
        navigator()->setHome(screen);
        return screen;
    }

    // Gives the full text of each label not hidden within the screen. Since contains() on the list
    // compares whole strings, a check for "Inventario" is not met by a longer label that has the
    // word in it.
    static QStringList texts(const QWidget *screen)
    {
        QStringList out;
        for (const QLabel *l : screen->findChildren<QLabel *>())
            if (l->isVisibleTo(screen) && !l->text().isEmpty())
                out << l->text();
        return out;
    }
    // Works out the expected total straight from the table, independently of the report. Both
    // dates are included and are local days: a sale stored at 03:00 UTC on 3 March belongs to 2
    // March. Cancelled sales are left out, and a period without sales gives 0, not null.
    QString sum(const char *from, const char *to)
    {
        return Core::formatMoney(
            QString::fromStdString(
                db->scalar(std::string("SELECT coalesce(sum(total), 0) FROM public.ventas WHERE "
                                       "estado = 'completada' AND (creado_en AT TIME ZONE "
                                       "'America/Mexico_City')::date BETWEEN '") +
                           from + "' AND '" + to + "'"))
                .toDouble());
    }

    int m_dialogs = 0;
    int m_prints = 0;
    bool m_printFailure = false;
    Core::Ui::PrintJob m_job;
    QString m_suggested;
    // What the save dialog will answer; left empty, it answers like a cancelled dialog.
    std::optional<QString> m_path;
};

TEST_F(ReportsScreenTest, TodayByHourThenThirtyDaysByDayMatchTheStoredSales)
{
    ReportsScreen *screen = open();
    // Read before the event loop has had a turn through waitUntil, so the load is still pending
    // and there is nothing to export yet.
    EXPECT_FALSE(screen->findChild<QPushButton *>(u"reportPdf"_s)->isEnabled());
    EXPECT_FALSE(screen->findChild<QPushButton *>(u"reportExcel"_s)->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return screen->loaded(); }));
    EXPECT_TRUE(screen->findChild<QToolButton *>(u"reportPreset0"_s)->isChecked());
    EXPECT_TRUE(screen->findChild<QPushButton *>(u"reportExcel"_s)->isEnabled());
    QStringList shown = texts(screen);
    EXPECT_TRUE(shown.contains(u"2 mar 2026"_s));
    EXPECT_TRUE(shown.contains(u"Ventas por hora"_s));
    EXPECT_TRUE(shown.contains(sum("2026-03-02", "2026-03-02")))
        << shown.join(u" | "_s).toStdString();
    // 2 March (one sale of 120.50, the other cancelled) against 1 March (2 × 110.25).
    EXPECT_TRUE(shown.contains(u"-45 % vs. periodo anterior"_s))
        << shown.join(u" | "_s).toStdString();
    // One hour with a sale gives one row; the chart by hour is not filled up to 24.
    EXPECT_EQ(screen->findChildren<ReportBarRow *>().size(), 1); // 09:00

    screen->findChild<QToolButton *>(u"reportPreset29"_s)->click();
    // The click must clear loaded() at once, otherwise the wait on the next line would be met by
    // the previous report.
    EXPECT_FALSE(screen->loaded());
    ASSERT_TRUE(waitUntil([&] { return screen->loaded(); }));
    shown = texts(screen);
    EXPECT_TRUE(shown.contains(u"Ventas por día"_s));
    EXPECT_TRUE(shown.contains(sum("2026-02-01", "2026-03-02")));
    // With no earlier sales there is nothing to divide by, so a sentence takes the place of the
    // percentage.
    EXPECT_TRUE(shown.contains(u"Sin ventas en el periodo anterior"_s));
    EXPECT_EQ(screen->findChildren<ReportBarRow *>().size(), 30); // one per day, zero-filled

    screen->findChild<QToolButton *>(u"reportByHour"_s)->click();
    EXPECT_TRUE(waitUntil([&] { return texts(screen).contains(u"Ventas por hora"_s); }));
    EXPECT_TRUE(screen->loaded()); // no reload
}

TEST_F(ReportsScreenTest, TheDailyMaximumShowsItsNoticeAndOpensNoDialog)
{
    // Uses up the day's 20 exports with PDF rows alone. The Excel button is refused as well, so
    // both kinds draw on the same count.
    db->exec(std::string("INSERT INTO privado.exportaciones (tenant_id, tipo, filas) SELECT '") +
             kDemoTenant + "', 'reporte_pdf', 1 FROM generate_series(1, 20)");
    ReportsScreen *screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->loaded(); }));
    for (const char16_t *button : {u"reportExcel", u"reportPdf"}) {
        // Clears the notice of the previous pass, which would otherwise satisfy the wait before
        // this button had done anything.
        frame->notices()->hide();
        screen->findChild<QPushButton *>(QString::fromUtf16(button))->click();
        EXPECT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
        EXPECT_EQ(notice(), u"Llegaste al máximo de exportaciones de hoy. Se reinicia mañana."_s);
    }
    // Zero calls show that the counter is asked before the user is asked for a path or a printer.
    EXPECT_EQ(m_dialogs, 0);
    EXPECT_EQ(m_prints, 0);
}

TEST_F(ReportsScreenTest, AnExportIsCountedThenSavedWhole)
{
    ReportsScreen *screen = open("admin");
    ASSERT_TRUE(waitUntil([&] { return screen->loaded(); }));
    QTemporaryDir dir;
    m_path = dir.filePath(u"libro.xlsx"_s);
    screen->findChild<QPushButton *>(u"reportExcel"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), u"Reporte guardado: "_s + *m_path);
    EXPECT_TRUE(m_suggested.startsWith(u"reporte-"_s)) << m_suggested.toStdString();
    // The start and end dates are both in the name, even when the period is a single day.
    EXPECT_TRUE(m_suggested.endsWith(u"-2026-03-02-2026-03-02.xlsx"_s))
        << m_suggested.toStdString();
    QFile file(*m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An xlsx file is a ZIP archive, and these four bytes open one.
    EXPECT_TRUE(file.readAll().startsWith("PK\x03\x04"));
    EXPECT_EQ(db->scalar("SELECT string_agg(tipo || ':' || filas, ',') FROM privado.exportaciones"),
              "reporte_excel:1");

    // A path that cannot be written: the failure is shown and nothing is left there.
    frame->notices()->hide();
    // The parent folder does not exist, so the file cannot be created.
    m_path = dir.filePath(u"no-existe/libro.xlsx"_s);
    screen->findChild<QPushButton *>(u"reportExcel"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    EXPECT_FALSE(notice().startsWith(u"Reporte guardado"_s));
    EXPECT_FALSE(QFile::exists(*m_path));

    // The PDF goes to the print dialog as one A4 document, whatever paper the printer proposes.
    screen->findChild<QPushButton *>(u"reportPdf"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return m_prints == 1; }));
    EXPECT_EQ(m_job.name, u"reporte-2026-03-02-2026-03-02"_s);
    EXPECT_EQ(m_job.format.pageSize().id(), QPageSize::A4);
    ASSERT_TRUE(m_job.layout);
    // The job's layout is a function called with the printer's page. It is given Letter here,
    // while the job's own format stays A4, and must return the bytes of a PDF.
    EXPECT_TRUE(m_job.layout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, {}))
                    .startsWith("%PDF"));
    // A printer that fails: its reason is shown.
    frame->notices()->hide();
    m_printFailure = true;
    screen->findChild<QPushButton *>(u"reportPdf"_s)->click();
    // Both conditions are needed: the count rises before the exception is thrown, and the notice
    // comes after it.
    ASSERT_TRUE(waitUntil([&] { return m_prints == 2 && !notice().isEmpty(); }));
    EXPECT_EQ(notice(), u"printer offline"_s);
    // Four rows for four clicks: the save that failed and the print that failed were counted too,
    // because counting comes before the outcome is known.
    EXPECT_EQ(db->scalar("SELECT string_agg(tipo, ',' ORDER BY id) FROM privado.exportaciones"),
              "reporte_excel,reporte_excel,reporte_pdf,reporte_pdf");
}

TEST_F(ReportsScreenTest, TheMonthDialogOffersPastMonthsAndPicksWholeMonthsOrUpToToday)
{
    ReportsScreen *screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->loaded(); }));
    const auto dialogButton = [&](const QString &name) {
        return frame->findChild<QAbstractButton *>(name);
    };
    // Opens the dialog, steps to the year and clicks the month. From 2026, pick(2024, 2) clicks
    // back twice; the second loop serves a dialog that opens on an earlier year. Ask for no year
    // after 2026: the forward button is disabled there, a click on it does nothing, and the loop
    // would not end.
    const auto pick = [&](int year, int month) {
        screen->pickReportMonth();
        EXPECT_TRUE(waitUntil([&] { return dialogButton(u"reportMonth1"_s) != nullptr; }));
        QLabel *shownYear = frame->findChild<QLabel *>(u"reportMonthYear"_s);
        while (shownYear && shownYear->text().toInt() > year)
            dialogButton(u"reportMonthBack"_s)->click();
        while (shownYear && shownYear->text().toInt() < year)
            dialogButton(u"reportMonthForward"_s)->click();
        dialogButton(u"reportMonth%1"_s.arg(month))->click();
        EXPECT_TRUE(waitUntil([&] { return dialogButton(u"reportMonth1"_s) == nullptr; }));
    };

    screen->pickReportMonth();
    ASSERT_TRUE(waitUntil([&] { return dialogButton(u"reportMonth1"_s) != nullptr; }));
    EXPECT_EQ(frame->findChild<QLabel *>(u"reportMonthYear"_s)->text(), u"2026"_s);
    // The current month can be chosen although it is not over; the limit is the month of today, 2
    // March.
    EXPECT_TRUE(dialogButton(u"reportMonth3"_s)->isEnabled());
    EXPECT_FALSE(dialogButton(u"reportMonth4"_s)->isEnabled()); // after today
    EXPECT_FALSE(dialogButton(u"reportMonthForward"_s)->isEnabled());
    dialogButton(u"reportMonthBack"_s)->click();
    EXPECT_EQ(frame->findChild<QLabel *>(u"reportMonthYear"_s)->text(), u"2025"_s);
    EXPECT_TRUE(dialogButton(u"reportMonth12"_s)->isEnabled());
    EXPECT_TRUE(dialogButton(u"reportMonthForward"_s)->isEnabled());
    dialogButton(u"reportMonthCancel"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return dialogButton(u"reportMonth1"_s) == nullptr; }));
    EXPECT_EQ(screen->period().preset, 0); // cancelled: nothing changed

    pick(2024, 2);
    // 2024 is a leap year, so the whole month ends on the 29th. A picked month has no preset,
    // which is why the preset button below is no longer checked.
    EXPECT_EQ(screen->period(), (Business::Reports::ReportPeriod{
                                    QDate(2024, 2, 1), QDate(2024, 2, 29), std::nullopt}));
    EXPECT_FALSE(screen->findChild<QToolButton *>(u"reportPreset0"_s)->isChecked());
    ASSERT_TRUE(waitUntil([&] { return screen->loaded(); }));
    pick(2026, 3);
    // The current month is cut at today: 1 to 2 March, not 1 to 31.
    EXPECT_EQ(screen->period(), (Business::Reports::ReportPeriod{QDate(2026, 3, 1),
                                                                 QDate(2026, 3, 2), std::nullopt}));
    ASSERT_TRUE(waitUntil([&] { return screen->loaded(); }));
    EXPECT_TRUE(texts(screen).contains(sum("2026-03-01", "2026-03-02")));
}

TEST_F(ReportsScreenTest, ARangeOfUpTo367DaysIsTakenAndALongerOneRefusedWithItsNotice)
{
    ReportsScreen *screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->loaded(); }));
    // Picks the start, then the end, in the calendar dialogs.
    const auto pickRange = [&](QDate from, QDate to) {
        screen->pickReportRange();
        for (const QDate day : {from, to}) {
            // A QPointer turns null if the dialog is destroyed, so the wait after accepting can
            // tell that case from a calendar that is merely hidden.
            QPointer<QCalendarWidget> calendar;
            EXPECT_TRUE(waitUntil([&] {
                // The start and end calendars share an object name, and the first may still exist
                // when the second opens; only a visible one is taken.
                for (QCalendarWidget *c :
                     frame->findChildren<QCalendarWidget *>(u"datePickerCalendar"_s))
                    if (c->isVisible())
                        calendar = c;
                return !calendar.isNull();
            }));
            if (!calendar)
                return;
            calendar->setSelectedDate(day);
            calendar->parentWidget()->findChild<QPushButton *>(u"datePickerAccept"_s)->click();
            EXPECT_TRUE(waitUntil([&] { return !calendar || !calendar->isVisible(); }));
        }
    };
    // Counting both ends this is 367 days, the longest range accepted: 365 to 1 March 2026, one
    // more to the 2nd, and the first day itself.
    pickRange(QDate(2025, 3, 1), QDate(2026, 3, 2)); // 366 days apart
    EXPECT_EQ(screen->period(), (Business::Reports::ReportPeriod{QDate(2025, 3, 1),
                                                                 QDate(2026, 3, 2), std::nullopt}));
    ASSERT_TRUE(waitUntil([&] { return screen->loaded(); }));
    pickRange(QDate(2025, 2, 28), QDate(2026, 3, 2)); // a day longer
    EXPECT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), u"Un reporte puede abarcar hasta 12 meses. Elige un periodo más corto."_s);
    // The refused range leaves the earlier period in place, and loaded() stays true because no
    // load was started.
    EXPECT_EQ(screen->period().from, QDate(2025, 3, 1));
    EXPECT_TRUE(screen->loaded());
}

TEST_F(ReportsScreenTest,
       ExpensesAboveSalesShowTheNetInTheErrorColourAndNoDetailLeavesItsSectionsOut)
{
    db->exec(std::string(
                 "INSERT INTO public.gastos_dia (tenant_id, nombre, monto, creado_en) VALUES ('") +
             kDemoTenant + "', 'Gas', 500, '2026-03-02 12:00-06')");
    ReportsScreen *screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->loaded(); }));
    QStringList shown = texts(screen);
    EXPECT_TRUE(shown.contains(u"Dinero neto"_s));
    // 120.50 in sales less 500 in expenses leaves −379.50.
    EXPECT_TRUE(shown.contains(Core::formatMoney(120.5 - 500)));
    QLabel *netNote = nullptr;
    // The cards' notes share one object name, so the right one is found by its text.
    for (QLabel *l : screen->findChildren<QLabel *>(u"reportCardNote"_s))
        if (l->text() == u"Ventas − egresos"_s)
            netNote = l;
    ASSERT_TRUE(netNote);
    EXPECT_TRUE(netNote->styleSheet().contains(Core::Ui::cssColor(Core::Ui::currentScheme().error)))
        << netNote->styleSheet().toStdString();

    // The backend without the detail: no expenses, cashiers or credit; the hourly chart is empty.
    db->exec("DROP FUNCTION public.reporte_detalle(uuid, date, date)");
    server->stop();
    server->start(); // the gateway reads the functions again
    screen->findChild<QToolButton *>(u"reportRefresh"_s)->click();
    // Counts finished loads, since the first load alone could already make loaded() true. The
    // labels are then awaited separately.
    ASSERT_TRUE(waitUntil([&] { return screen->finishedLoads() >= 2; }));
    ASSERT_TRUE(waitUntil([&] { return !texts(screen).contains(u"Dinero neto"_s); }));
    shown = texts(screen);
    EXPECT_FALSE(shown.contains(u"Egresos"_s));
    EXPECT_FALSE(shown.contains(u"Ventas por cajero"_s));
    EXPECT_FALSE(shown.contains(u"Valor del inventario a costo"_s));
    EXPECT_TRUE(shown.contains(u"Inventario"_s));
    EXPECT_TRUE(shown.contains(u"Ventas por hora"_s));
    // The day's sale is still stored, but the hours come from the dropped function, so the chart
    // keeps its title and shows the empty text.
    EXPECT_TRUE(shown.contains(u"Sin ventas en este periodo."_s));
    EXPECT_TRUE(shown.contains(u"Ticket promedio"_s));
}

TEST_F(ReportsScreenTest, TheControlsWrapOntoAnotherLineWhenTheWidthRunsOut)
{
    ReportsScreen *screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->loaded(); }));
    // Height of a control measured in the screen's coordinates, so controls with different parents
    // can be compared: equal tops mean the same line, a larger value a line further down.
    const auto top = [&](const char16_t *name) {
        QWidget *w = screen->findChild<QWidget *>(QString::fromUtf16(name));
        return w->mapTo(screen, QPoint(0, 0)).y();
    };
    frame->resize(1000, 700);
    EXPECT_TRUE(waitUntil([&] { return top(u"reportExcel") == top(u"reportPreset0"); }));
    frame->resize(380, 700);
    EXPECT_TRUE(waitUntil([&] { return top(u"reportExcel") > top(u"reportPreset0"); }));
    const QWidget *excel = screen->findChild<QWidget *>(u"reportExcel"_s);
    // The right edge of the button must lie within the screen, so wrapping has really made room
    // for it.
    EXPECT_LE(excel->mapTo(screen, QPoint(excel->width(), 0)).x(), screen->width());
}

// A window made narrower after it was wide (a laptop's window taken off full screen) lays the
// figure cards out again for the room it now has: every card stays in sight and the page does not
// scroll sideways, where "Ticket promedio" went out of view.
TEST_F(ReportsScreenTest, TheFigureCardsStayInSightWhenTheWindowNarrows)
{
    ReportsScreen *screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->loaded(); }));
    // Returns a description of each thing that does not fit, and an empty list when all is well,
    // so that a failure names the cards. The page is checked as well, since one wider than the
    // viewport would scroll sideways even with every card in view.
    const auto cardsOutOfSight = [&] {
        QStringList out;
        auto *scroll = screen->findChild<QScrollArea *>(u"reportScroll"_s);
        const QWidget *page = scroll->widget();
        if (page->width() > scroll->viewport()->width())
            out << u"the page is %1 wide in %2"_s.arg(page->width())
                       .arg(scroll->viewport()->width());
        for (const QWidget *card : page->findChildren<QWidget *>(u"reportCard"_s))
            if (card->isVisibleTo(page) &&
                card->mapTo(page, QPoint(card->width(), 0)).x() > scroll->viewport()->width())
                out << card->findChild<QLabel *>()->text();
        return out;
    };
    // The widths go down, up to 1000 and down again, so the cards must be laid out anew in both
    // directions and not just once.
    for (const int width : {1400, 720, 480, 1000, 380}) {
        SCOPED_TRACE(width);
        frame->resize(width, 700);
        EXPECT_TRUE(waitUntil([&] { return cardsOutOfSight().isEmpty(); }))
            << cardsOutOfSight().join(u", "_s).toStdString();
    }
}

} // namespace
