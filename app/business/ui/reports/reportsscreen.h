#pragma once

#include "business/reports/loadgeneration.h"
#include "business/reports/reportdata.h"
#include "business/reports/reportperiod.h"
#include "business/reports/reportsbackend.h"
#include "core/session/businesssession.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/frame/screenflow.h"
#include "core/ui/kit/page/page.h"
#include "core/ui/platform/printing.h"

#include <QByteArray>
#include <QDate>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QScrollArea;
class QVBoxLayout;

namespace Business::Ui {

// What the reports screen asks of the device: where to save a file (nothing when the user
// cancels), printing a document through the system's print dialog (false when cancelled), and
// today's date of the register.
struct ReportsScreenServices
{
    // (context, suggested file name, type label "Excel", extension "xlsx") → the chosen path.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *, QString, QString, QString)>
        choosePath;
    std::function<QCoro::Task<bool>(QWidget *, Core::Ui::PrintJob)> print;
    std::function<QDate()> today;
};

// The reports tab ("Reportes"): the period's figures against the previous period, the sales by hour
// or by day, by payment method, cashier and item, the promotions, the best customers, the credit
// owed, the inventory value and the products at their minimum; exports to Excel and PDF.
class ReportsScreen final : public Core::Ui::Page
{
    Q_OBJECT
public:
    ReportsScreen(Reports::ReportsBackend reports, Core::SharedBusinessSession session,
                  ReportsScreenServices services, QWidget *parent = nullptr);

    QCoro::Task<> loadReport();
    void setReportPeriod(Reports::ReportPeriod period);
    void choosePreset(int daysBack);
    QCoro::Task<> pickReportMonth();
    QCoro::Task<> pickReportRange();
    void setByHourChoice(bool byHour);
    bool showsByHour() const;
    QCoro::Task<> exportReportExcel();
    QCoro::Task<> exportReportPdf();

    const Reports::ReportPeriod &period() const { return m_period; }
    bool loaded() const { return m_loaded; }
    const Reports::ReportData &report() const { return m_report; }
    int finishedLoads() const { return m_finishedLoads; }
    Reports::ReportHeading heading() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void addSummaryCards(QVBoxLayout *layout);
    void addChart(QVBoxLayout *layout);
    void addLists(QVBoxLayout *layout);
    QCoro::Task<> exportReport(QString kind);
    QCoro::Task<bool> countExport(QString kind);
    QCoro::Task<> saveFile(QByteArray bytes, QString fileName, QString typeLabel,
                           QString extension);
    int contentWidth() const;
    int cardColumns() const;

    Reports::ReportsBackend m_reports;
    Core::SharedBusinessSession m_session;
    ReportsScreenServices m_services;
    Reports::ReportPeriod m_period;
    std::optional<bool> m_byHour;
    bool m_loaded = false;
    Reports::ReportData m_report;
    Reports::LoadGeneration m_generation;
    int m_finishedLoads = 0;
    int m_shownColumns = 0;
    bool m_narrow = false;

    QToolButton *m_presets[3] = {};
    QPushButton *m_pdfButton = nullptr;
    QPushButton *m_excelButton = nullptr;
    QToolButton *m_refreshButton = nullptr;
    QLabel *m_periodLabel = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    Core::Ui::ScreenFlow m_loading{this};
    Core::Ui::ScreenFlow m_exporting{this};
};

// The factory of the "Reportes" tab for the home shell.
Core::Ui::TabScreenFactory reportsTabScreen(Core::Ui::AppContext &app);

} // namespace Business::Ui
