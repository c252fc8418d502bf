#pragma once

#include "business/operator/operatorbackend.h"
#include "core/json/row.h"
#include "core/ui/kit/frame/screenflow.h"
#include "core/ui/kit/page/listscreen.h"

#include <QCoroTask>

#include <functional>

namespace Business::Ui {

class ConsoleBusinessModel;

// "Negocios" of the operator console: every business of the system with a search, each opened as
// if the operator were its master account, or switched on and off. The rows change only when the
// list is read again: at opening, on refresh (F5), after each switch and after each return from
// an opened business.
class ConsoleBusinessList final : public Core::Ui::ListScreen
{
    Q_OBJECT
public:
    // What the list takes from the core: the register choice and home shell of a business, above
    // `screen`; it completes when that shell has closed again (at once when nothing opened).
    struct Services
    {
        std::function<QCoro::Task<bool>(QWidget *screen, Core::Json business)> openBusiness;
    };

    ConsoleBusinessList(OperatorBackend backend, Services services, QWidget *parent = nullptr);

    // Reads every business again; a failure shows its sentence and leaves the rows as they were.
    // When reads overlap, an answer older than one already shown is dropped.
    QCoro::Task<> reloadBusinessList();
    QCoro::Task<> openBusinessAsOperator(Core::Json row);
    QCoro::Task<> setBusinessActive(Core::Json row, bool active);

    ConsoleBusinessModel &model() const { return *m_model; }
    // How many reads of the list have finished, answered or failed.
    int completedLoads() const { return m_completedLoads; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setLoadedRows(Core::Json rows);

    OperatorBackend m_backend;
    Services m_services;
    ConsoleBusinessModel *m_model = nullptr;
    int m_completedLoads = 0;
    bool m_loadStarted = false;
    Core::Ui::ScreenFlow m_loading{this};
    Core::Ui::ScreenFlow m_opening{this};
};

} // namespace Business::Ui
