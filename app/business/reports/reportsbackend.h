#pragma once

#include "business/reports/reportdata.h"
#include "business/reports/reportperiod.h"

#include <QString>

#include <QCoroTask>

namespace Backend {
class BackendClient;
}

namespace Business::Reports {

// The backend reads of a report and the daily export counter.
class ReportsBackend
{
public:
    explicit ReportsBackend(Backend::BackendClient &backend) : m_backend(backend) {}

    // The five reads of a period, started together: its sales, the previous period's sales, the
    // promotions used, the branch's active inventory and the detail. A backend without the detail
    // function (PGRST202) gives a report without detail; any other failure fails the load.
    QCoro::Task<ReportData> load(QString tenantId, QString branchId, ReportPeriod period);

    // Counts one export of the business. A backend without the counter lets it pass; the daily
    // maximum fails with dailyExportLimitText().
    QCoro::Task<> registerExport(QString tenantId, QString kind, int rows);

private:
    Backend::BackendClient &m_backend;
};

QString dailyExportLimitText();

} // namespace Business::Reports
