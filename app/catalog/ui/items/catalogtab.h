#pragma once

#include "catalog/ui/items/catalogservices.h"
#include "catalog/ui/stock/stockpurchasesscreen.h"
#include "core/session/businesssession.h"

#include <QWidget>

#include <memory>

class QTabWidget;

namespace Backend {
class BackendClient;
}

namespace Core {
class Clock;
}

namespace Catalog {
class CatalogRepository;
}

namespace Catalog::Ui {

// The home shell's "Catálogo" tab: one inner tab per section the business's modules, type and model
// switch on. Each section's screen keeps its state while the others are shown.
class CatalogTab final : public QWidget
{
    Q_OBJECT
public:
    struct Backing
    {
        std::shared_ptr<CatalogRepository> repository;
        AdjustStock adjust;
        StockPurchasesScreen::Reads purchases;
    };
    CatalogTab(Core::SharedBusinessSession session, Backing backing, CatalogServices services,
               QWidget *parent = nullptr);
    ~CatalogTab() override;

    QTabWidget *tabs() const { return m_tabs; }

private:
    Backing m_backing;
    QTabWidget *m_tabs = nullptr;
};

// The tab's screen over the run's backend client (what the catalog module registers for the
// "Catálogo" tab).
QWidget *makeCatalogTab(Backend::BackendClient &backend, Core::Clock &clock,
                        const Core::SharedBusinessSession &session, CatalogServices services,
                        QWidget *parent = nullptr);

} // namespace Catalog::Ui
