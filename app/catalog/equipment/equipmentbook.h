#pragma once

#include "catalog/equipment/equipmentinventory.h"

#include <QString>

#include <QCoroTask>

namespace Core {
class BusinessSession;
class LocalStore;
} // namespace Core

namespace Catalog {

// The equipment list of one business on this device: reading it, storing a changed list, and
// taking an article off with its picture. Its tasks use the object only before their first wait,
// so a screen may hold it and close while one runs.
class EquipmentBook
{
public:
    EquipmentBook(Core::LocalStore &store, const Core::BusinessSession &session);

    // The stored list; the first read of a business stores and yields its starter list.
    QCoro::Task<EquipmentList> load() const;
    // Replaces the stored list with `articles`; completes when it is on disk.
    QCoro::Task<> save(EquipmentList articles) const;
    // Stores what `change` makes of the list as it is stored now (see updateEquipmentInventory), so
    // an article a supply purchase added meanwhile stays; yields the stored list.
    QCoro::Task<EquipmentList> update(std::function<EquipmentList(EquipmentList)> change) const;
    // Takes the article off the stored list, then deletes its picture: a list that could not be
    // saved keeps its picture. Yields the stored list.
    QCoro::Task<EquipmentList> remove(EquipmentArticle article) const;

    // Where the articles' pictures are read from.
    Core::LocalStore &store() const { return m_store; }

private:
    Core::LocalStore &m_store;
    QString m_tenantId;
    QString m_businessType;
};

} // namespace Catalog
