/*
 * Builds the catalog's tab widget, with one page per entry of catalogTabEntries, and wires the
 * backend calls those pages run on. makeCatalogTab turns the backend client into a Backing of one
 * repository and a few functions, so the widget itself never handles the client. The constructor
 * passes these on to the pages according to each entry's content kind. Stock changes from the
 * generic sections and from the purchases screen go through the same adjust function.
 */
#include "catalog/ui/items/catalogtab.h"

#include "catalog/items/catalogrepository.h"
#include "catalog/items/catalogsection.h"
#include "catalog/photos/catalogphotosync.h"
#include "catalog/ui/items/catalogsectionscreen.h"
#include "core/backend/backend.h"

#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

namespace {

QWidget *promotionsEmptyState(QWidget *parent)
{
    auto *empty = new QLabel(u"Aquí verás las promociones del negocio."_s, parent);
    empty->setObjectName(u"promotionsEmpty"_s);
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    return empty;
}

} // namespace

CatalogTab::CatalogTab(Core::SharedBusinessSession session, Backing backing,
                       CatalogServices services, QWidget *parent)
    : QWidget(parent), m_backing(std::move(backing))
{
    setObjectName(u"catalogTab"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"catalogSections"_s);
    m_tabs->setDocumentMode(true);
    layout->addWidget(m_tabs);

    const QList<CatalogTabEntry> entries = catalogTabEntries(session);
    AdjustStock adjust = m_backing.adjust;
    // A copy, because openStockMovement is replaced here whatever the caller put in it; the
    // promotions factory is still read from the original.
    CatalogServices sectionServices = services;
    // Session and adjust are captured by value: the pages call this long after the constructor has
    // returned.
    sectionServices.openStockMovement =
        [session, adjust](QWidget *context, const Core::Json &product, StockMovementKind kind,
                          std::function<void()> done) {
            openStockMovementDialog(context, session, product, kind, adjust, std::move(done));
        };
    for (const CatalogTabEntry &entry : entries) {
        QWidget *screen = nullptr;
        switch (entry.content) {
        case SectionContent::Generic:
            // The section is dereferenced unchecked, so a Generic entry must always carry one.
            screen = new CatalogSectionScreen(m_backing.repository, *entry.section, sectionServices,
                                              m_tabs);
            break;
        case SectionContent::StockPurchases:
            screen = new StockPurchasesScreen(m_backing.purchases, adjust, session, m_tabs);
            break;
        case SectionContent::Promotions:
            // An unset factory and a factory that returns null both end in the placeholder label,
            // so addTab always gets a widget.
            screen =
                services.promotionsScreen ? services.promotionsScreen(session, m_tabs) : nullptr;
            if (!screen)
                screen = promotionsEmptyState(m_tabs);
            break;
        }
        m_tabs->addTab(screen, entry.label);
    }
    // More than four sections scroll from the start; up to four share the strip's width.
    const bool scrolls = entries.size() > 4;
    m_tabs->tabBar()->setExpanding(!scrolls);
    m_tabs->tabBar()->setUsesScrollButtons(scrolls);
    m_tabs->setUsesScrollButtons(scrolls);
    // Labels are never shortened, so with five or more tabs the scroll buttons are what keeps the
    // later ones reachable.
    m_tabs->tabBar()->setElideMode(Qt::ElideNone);
    m_tabs->setCurrentIndex(entries.isEmpty() ? -1 : 0);
}

// Members are destroyed before the QWidget base deletes its children, so without this explicit
// delete m_backing would go while the pages still exist.
CatalogTab::~CatalogTab()
{
    delete m_tabs; // the screens go before the repository they use
    m_tabs = nullptr;
}

QWidget *makeCatalogTab(Backend::BackendClient &backend, Core::Clock &clock,
                        const Core::SharedBusinessSession &session, CatalogServices services,
                        QWidget *parent)
{
    CatalogPhotoSync &photos = CatalogPhotoSync::of(backend, clock);
    // The functions below keep this pointer, so the client must outlive the tab.
    Backend::BackendClient *client = &backend;
    CatalogTab::Backing backing;
    backing.repository = std::make_shared<BackendCatalogRepository>(backend, photos);
    backing.adjust = [client](Core::Json params) {
        return adjustStock(*client, std::move(params));
    };
    backing.purchases.purchases = [client](QString tenantId) {
        return loadStockPurchases(*client, std::move(tenantId));
    };
    backing.purchases.products = [client](QString tenantId) {
        return loadPurchasableProducts(*client, std::move(tenantId));
    };
    // A store set by the caller wins; the backend's own is only the fallback.
    if (!services.store)
        services.store = &backend.store();
    return new CatalogTab(session, std::move(backing), std::move(services), parent);
}

} // namespace Catalog::Ui
