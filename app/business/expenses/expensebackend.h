#pragma once

#include "business/expenses/expenseform.h"
#include "business/expenses/expensephotos.h"
#include "business/expenses/purchasearticle.h"
#include "core/json/row.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace Backend {
class BackendClient;
}
namespace Core {
class BusinessSession;
class LocalStore;
} // namespace Core

namespace Business {

// A loaded expense list: the rows as the backend answers them and the list's photo map.
struct ExpenseList
{
    Core::Json rows = Core::Json::array();
    ExpensePhotoMap photos;
};

// A supply purchase as its dialog hands it over.
struct SupplyPurchase
{
    QString what;
    double amount = 0;
    QString comment;
    std::optional<QString> ticketPhoto;
    bool addToArticles = false;
    PurchaseArticle article; // used when addToArticles
};

// The three expense lists against the backend and the device's photo maps. Every save keeps the
// pictures in step with what was stored: a picture picked for a save that fails is deleted, a
// replaced or removed one only once the save succeeded. Failures are passed on for the screens to
// show. A call keeps running when the object goes meanwhile (its screen closed): it reads nothing
// of the object after its first suspension.
class ExpenseBackend
{
public:
    ExpenseBackend(Backend::BackendClient &backend, QString tenantId, QString businessType);
    // The lists of the session's business, whose type (`giro_negocio`) the local articles follow.
    ExpenseBackend(Backend::BackendClient &backend, const Core::BusinessSession &session);

    // The current version of each monthly expense, by concept.
    QCoro::Task<ExpenseList> loadMonthly();
    // Inserts a new expense (`row` nothing) or changes the row's from this month on; then the
    // group's picture becomes `chosen` (`current` is the one it had).
    QCoro::Task<> saveMonthly(ExpenseEntry entry, std::optional<QString> chosen,
                              std::optional<QString> current, std::optional<Core::Json> row);
    // Stops the expense from next month on and deletes its picture.
    QCoro::Task<> removeMonthly(Core::Json row);

    // The newest 200 daily expenses.
    QCoro::Task<ExpenseList> loadDaily();
    QCoro::Task<> addDaily(ExpenseEntry entry, QString note, std::optional<QString> photo);
    QCoro::Task<> deleteDaily(Core::Json row);

    // The newest 200 supply purchases.
    QCoro::Task<ExpenseList> loadSupplies();
    // Records the purchase (and, when asked, adds it to the local articles); yields true when an
    // article was made, false when one was updated or none was asked for.
    QCoro::Task<bool> addSupply(SupplyPurchase purchase);
    QCoro::Task<> deleteSupply(Core::Json row);

    const QString &tenantId() const { return m_tenantId; }
    Core::LocalStore &store() const;

private:
    QCoro::Task<ExpenseList> loadList(QString table, QString columns, QString photosKey,
                                      bool current);
    QCoro::Task<> deleteRow(QString table, QString photosKey, Core::Json row);

    Backend::BackendClient &m_backend;
    QString m_tenantId;
    QString m_businessType;
};

} // namespace Business
