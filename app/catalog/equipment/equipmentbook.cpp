#include "catalog/equipment/equipmentbook.h"

#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "core/store/photostore.h"

namespace Catalog {

EquipmentBook::EquipmentBook(Core::LocalStore &store, const Core::BusinessSession &session)
    : m_store(store), m_tenantId(Core::tenantId(session)),
      m_businessType(Core::text(session.businessRow(), "giro_negocio"))
{
}

QCoro::Task<EquipmentList> EquipmentBook::load() const
{
    return loadEquipmentInventory(m_store, m_tenantId, m_businessType);
}

QCoro::Task<> EquipmentBook::save(EquipmentList articles) const
{
    return saveEquipmentInventory(m_store, m_tenantId, std::move(articles));
}

QCoro::Task<EquipmentList>
EquipmentBook::update(std::function<EquipmentList(EquipmentList)> change) const
{
    return updateEquipmentInventory(m_store, m_tenantId, m_businessType, std::move(change));
}

QCoro::Task<EquipmentList> EquipmentBook::remove(EquipmentArticle article) const
{
    // The run's store outlives the screen: the picture goes once the list without it is saved,
    // also when the screen closed meanwhile.
    Core::LocalStore *store = &m_store;
    const QString id = Core::text(article, "id");
    auto saving = update([id](EquipmentList list) {
        list.removeIf([&](const EquipmentArticle &a) { return Core::text(a, "id") == id; });
        return list;
    });
    EquipmentList remaining = co_await saving;
    Core::deleteLocalPhoto(articlePicture(article), store);
    co_return remaining;
}

} // namespace Catalog
