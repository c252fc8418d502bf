#pragma once

#include "business/ui/operator/consolebusinesslist.h"
#include "core/ui/kit/page/page.h"

class QTabWidget;

namespace Business::Ui {

// "Administración del SaaS": the service operator's console, a full page over the businesses
// screen with the way back to it, and its tab "Negocios".
class OperatorConsole final : public Core::Ui::Page
{
    Q_OBJECT
public:
    OperatorConsole(OperatorBackend backend, ConsoleBusinessList::Services services,
                    QWidget *parent = nullptr);

    ConsoleBusinessList *businessList() const { return m_businesses; }

private:
    QTabWidget *m_tabs = nullptr;
    ConsoleBusinessList *m_businesses = nullptr;
};

} // namespace Business::Ui
