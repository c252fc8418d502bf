#pragma once

#include "catalog/items/catalogrepository.h"
#include "core/async/completion.h"
#include "core/errors/failures.h"

#include <QMap>
#include <QStringList>

namespace CatalogTest {

// The catalog's reads and writes in memory, with a record of every write and photo call.
class FakeRepository final : public Catalog::CatalogRepository
{
public:
    Core::Json rows = Core::Json::array();
    // What the `id, nombre` read answers; the whole rows when unset.
    std::optional<Core::Json> idNames;
    QStringList activeCategoryNames;
    bool movements = false;
    // When set, the stock check waits for it (a screen can close meanwhile).
    std::optional<Core::Ui::Completion<bool>> holdMovementCheck;
    int movementChecks = 0;
    std::optional<Core::BackendError> removeFailure;
    std::optional<Core::BackendError> loadFailure; // the section's read fails with it
    QStringList
        writes; // "insert <table> <json>", "update <table> <id> <json>", "remove <table> <id>"
    QStringList photoCalls; // "<id> <name> <old or -> <new or ->"
    Catalog::IdTextMap photos;

    // QCoro moves from what co_return names: hand out copies so the fixture keeps its data.
    template <typename T>
    static T copy(const T &value)
    {
        return value;
    }

    // Each read of the rows takes the first hold, if any, and answers with the rows of when it was
    // asked once the hold completes.
    QList<Core::Ui::Completion<bool>> rowReadHolds;
    QCoro::Task<Core::Json> loadRows(Catalog::CatalogSection) override
    {
        if (loadFailure)
            throw *loadFailure;
        Core::Json asked = rows;
        if (!rowReadHolds.isEmpty()) {
            const Core::Ui::Completion<bool> hold = rowReadHolds.takeFirst();
            co_await hold;
        }
        co_return asked;
    }
    QCoro::Task<Core::Json> loadIdNames(QString, QString) override
    {
        co_return copy(idNames ? *idNames : rows);
    }
    QCoro::Task<QStringList> activeNames(QString, QString) override
    {
        co_return copy(activeCategoryNames);
    }
    QCoro::Task<QString> insert(QString table, Core::Json row) override
    {
        writes << QStringLiteral("insert ") + table + QLatin1Char(' ') + Core::dumpJson(row);
        co_return QStringLiteral("99999999-0000-4000-8000-000000000099");
    }
    // When set, an update waits for it; false ends the wait with the client's time-out.
    std::optional<Core::Ui::Completion<bool>> holdUpdate;
    QCoro::Task<> update(QString table, QString id, Core::Json values) override
    {
        if (holdUpdate) {
            const Core::Ui::Completion<bool> hold = *holdUpdate;
            if (!co_await hold)
                throw Core::TimeoutError(std::chrono::seconds(15));
        }
        writes << QStringLiteral("update ") + table + QLatin1Char(' ') + id + QLatin1Char(' ') +
                      Core::dumpJson(values);
        co_return;
    }
    QCoro::Task<> remove(QString table, QString id) override
    {
        if (removeFailure)
            throw *removeFailure;
        writes << QStringLiteral("remove ") + table + QLatin1Char(' ') + id;
        co_return;
    }
    QCoro::Task<bool> hasStockMovements(QString) override
    {
        ++movementChecks;
        if (holdMovementCheck)
            co_await *holdMovementCheck;
        co_return movements;
    }
    QCoro::Task<Catalog::IdTextMap> loadCatalogPhotos(QString, Catalog::IdTextMap,
                                                      Catalog::IdTextMap) override
    {
        co_return copy(photos);
    }
    QCoro::Task<> updateItemPhoto(QString, QString, Catalog::IdTextMap, QString itemId,
                                  QString name, std::optional<QString> oldPhoto,
                                  std::optional<QString> newPhoto) override
    {
        photoCalls << itemId + QLatin1Char(' ') + name + QLatin1Char(' ') +
                          oldPhoto.value_or(QStringLiteral("-")) + QLatin1Char(' ') +
                          (newPhoto ? QStringLiteral("new") : QStringLiteral("-"));
        co_return;
    }
    QCoro::Task<> deleteCloudPhoto(QString, QString fileName) override
    {
        photoCalls << QStringLiteral("delete ") + fileName;
        co_return;
    }
};

} // namespace CatalogTest
