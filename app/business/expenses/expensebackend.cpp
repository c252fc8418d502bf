/*
 * Loads, saves and deletes three expense lists, joining rows from the backend with pictures
 * recorded in the device's local store. The loaders share loadList(), the two plain deletions
 * share deleteRow(), and the writes change the backend first and the photo map afterwards, so a
 * refused write leaves the map as it was. A picture is filed under a key taken from its row:
 * `grupo` for monthly expenses, `id` for daily ones and supplies. The coroutines take what they
 * need from the members before their first co_await and carry on with locals and by-value
 * parameters.
 */
#include "business/expenses/expensebackend.h"

#include "business/wire.h"
#include "core/backend/backend.h"
#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "core/store/localstore.h"
#include "core/store/photostore.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace Business {

namespace {

// Caps the daily and supply lists; the monthly one is narrowed by `hasta` instead.
constexpr int kNewestRows = 200;

// Wire names serve as JSON keys as they are; queries, rpc names and store keys need them as
// QString.
QString w(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

ExpenseBackend::ExpenseBackend(Backend::BackendClient &backend, QString tenantId,
                               QString businessType)
    : m_backend(backend), m_tenantId(std::move(tenantId)), m_businessType(std::move(businessType))
{
}

// Reads the session during construction and keeps no reference to it, so another business needs a
// new object.
ExpenseBackend::ExpenseBackend(Backend::BackendClient &backend,
                               const Core::BusinessSession &session)
    : ExpenseBackend(backend, Core::tenantId(session),
                     Core::text(session.businessRow(), "giro_negocio"))
{
}

Core::LocalStore &ExpenseBackend::store() const
{
    return m_backend.store();
}

// The parameters are taken by value because the callers pass temporaries, which references would
// outlive once the query suspends.
QCoro::Task<ExpenseList> ExpenseBackend::loadList(QString table, QString columns, QString photosKey,
                                                  bool current)
{
    Backend::Query query(table);
    query.select(columns).eq(w(Wire::tenant_id), m_tenantId);
    // `current` picks the rows whose `hasta` is null, by concept and without a limit. Otherwise
    // the newest rows come first, so the limit cuts off the oldest: of 250 rows, the 50 oldest are
    // left out.
    if (current) {
        query.isNull(w(Wire::hasta)).order(w(Wire::concepto), Backend::Order::Ascending);
    } else {
        query.order(w(Wire::creado_en), Backend::Order::Descending).limit(kNewestRows);
    }
    Core::LocalStore *store = &m_backend.store(); // the screen holding this may go meanwhile
    auto reading = m_backend.run(std::move(query));
    ExpenseList list;
    list.rows = co_await reading;
    // Callers can loop over the rows without checking, as an answer of another kind becomes an
    // empty list.
    if (!list.rows.is_array())
        list.rows = Core::Json::array();
    // Read after the rows have arrived, so a picture entered during the wait is included. A
    // damaged map throws here and fails the whole load, rows included.
    list.photos = loadExpensePhotos(*store, photosKey);
    co_return list;
}

QCoro::Task<ExpenseList> ExpenseBackend::loadMonthly()
{
    return loadList(w(Wire::monthlyExpenses), u"id, grupo, concepto, monto, desde"_s,
                    w(Wire::monthlyPhotosKey), true);
}

QCoro::Task<ExpenseList> ExpenseBackend::loadDaily()
{
    return loadList(w(Wire::dailyExpenses), u"id, nombre, monto, notas, creado_en"_s,
                    w(Wire::dailyPhotosKey), false);
}

QCoro::Task<ExpenseList> ExpenseBackend::loadSupplies()
{
    return loadList(w(Wire::supplyPurchases), u"id, concepto, monto, comentario, creado_en"_s,
                    w(Wire::supplyPhotosKey), false);
}

QCoro::Task<> ExpenseBackend::saveMonthly(ExpenseEntry entry, std::optional<QString> chosen,
                                          std::optional<QString> current,
                                          std::optional<Core::Json> row)
{
    // Declared outside the try so that the catch can still reach the store.
    Core::LocalStore *store = &m_backend.store();
    try {
        if (!row) {
            Backend::Query insert(w(Wire::monthlyExpenses));
            // The insert sends no `grupo` and asks for it back, because the picture is filed under
            // it.
            insert
                .insert(Core::Json{{Wire::tenant_id, Core::toStd(m_tenantId)},
                                   {Wire::concepto, Core::toStd(entry.text)},
                                   {Wire::monto, entry.amount}})
                .select(w(Wire::grupo))
                .single();
            auto inserting = m_backend.run(std::move(insert));
            const Core::Json stored = co_await inserting;
            if (chosen) {
                auto entering = setExpensePhoto(*store, w(Wire::monthlyPhotosKey),
                                                Core::text(stored, Wire::grupo), chosen);
                co_await entering;
            }
            co_return;
        }
        auto changing = m_backend.rpc(w(Wire::rpcChangeMonthly),
                                      Core::Json{{"p_id", Core::toStd(Core::text(*row, Wire::id))},
                                                 {"p_concepto", Core::toStd(entry.text)},
                                                 {"p_monto", entry.amount}});
        co_await changing;
        // An untouched picture needs no map write. With `current` "a" and `chosen` nothing the two
        // differ, so the entry is removed and "a" deleted.
        if (chosen == current)
            co_return;
        auto entering = setExpensePhoto(*store, w(Wire::monthlyPhotosKey),
                                        Core::text(*row, Wire::grupo), chosen);
        co_await entering;
    } catch (...) {
        // With `chosen` equal to `current` this deletes nothing, since the map still names that
        // picture.
        discardChosenPhoto(chosen, current, store);
        throw;
    }
}

QCoro::Task<> ExpenseBackend::removeMonthly(Core::Json row)
{
    Core::LocalStore *store = &m_backend.store();
    auto removing = m_backend.rpc(w(Wire::rpcRemoveMonthly),
                                  Core::Json{{"p_id", Core::toStd(Core::text(row, Wire::id))}});
    // A failed rpc throws here, before the photo entry is touched.
    co_await removing;
    auto clearing = setExpensePhoto(*store, w(Wire::monthlyPhotosKey), Core::text(row, Wire::grupo),
                                    std::nullopt);
    co_await clearing;
}

QCoro::Task<> ExpenseBackend::addDaily(ExpenseEntry entry, QString note,
                                       std::optional<QString> photo)
{
    Core::LocalStore *store = &m_backend.store();
    try {
        Core::Json record{{Wire::tenant_id, Core::toStd(m_tenantId)},
                          {Wire::nombre, Core::toStd(entry.text)},
                          {Wire::monto, entry.amount}};
        // A blank note is left out of the record instead of being sent as empty text.
        if (!note.trimmed().isEmpty())
            record[Wire::notas] = Core::toStd(note.trimmed());
        Backend::Query insert(w(Wire::dailyExpenses));
        // The new row's id comes back to serve as the key of its picture.
        insert.insert(std::move(record)).select(w(Wire::id)).single();
        auto inserting = m_backend.run(std::move(insert));
        const Core::Json stored = co_await inserting;
        if (photo) {
            auto entering = setExpensePhoto(*store, w(Wire::dailyPhotosKey),
                                            Core::text(stored, Wire::id), photo);
            co_await entering;
        }
    } catch (...) {
        Core::deleteLocalPhoto(photo, store);
        throw;
    }
}

QCoro::Task<> ExpenseBackend::deleteRow(QString table, QString photosKey, Core::Json row)
{
    // The same id picks the row to delete and the photo entry to clear. The entry goes last, so a
    // failed deletion keeps the picture.
    const QString id = Core::text(row, Wire::id);
    Backend::Query remove(table);
    remove.remove().eq(w(Wire::id), id);
    Core::LocalStore *store = &m_backend.store();
    auto removing = m_backend.run(std::move(remove));
    co_await removing;
    auto clearing = setExpensePhoto(*store, photosKey, id, std::nullopt);
    co_await clearing;
}

QCoro::Task<> ExpenseBackend::deleteDaily(Core::Json row)
{
    return deleteRow(w(Wire::dailyExpenses), w(Wire::dailyPhotosKey), std::move(row));
}

QCoro::Task<> ExpenseBackend::deleteSupply(Core::Json row)
{
    return deleteRow(w(Wire::supplyPurchases), w(Wire::supplyPhotosKey), std::move(row));
}

QCoro::Task<bool> ExpenseBackend::addSupply(SupplyPurchase purchase)
{
    Core::LocalStore *store = &m_backend.store();
    // Copied now because the article step runs after a suspension, when the object may be gone.
    const QString tenantId = m_tenantId, businessType = m_businessType;
    // Held apart because purchase.article is moved from further down, while the catch still needs
    // its picture.
    std::optional<QString> articlePhoto =
        purchase.addToArticles ? purchase.article.photo : std::nullopt;
    // Without an article nothing will refer to this picture, so it goes before the purchase is
    // even sent.
    if (!purchase.addToArticles)
        Core::deleteLocalPhoto(purchase.article.photo, store);
    // Turns true once the ticket picture, if any, is in the photo map. When the article step fails
    // after that, the ticket stays with its stored purchase and the article picture alone is
    // deleted; a failure before it deletes both.
    bool ticketEntered = false;
    try {
        Core::Json record{{Wire::tenant_id, Core::toStd(m_tenantId)},
                          {Wire::concepto, Core::toStd(purchase.what.trimmed())},
                          {Wire::monto, purchase.amount}};
        if (!purchase.comment.trimmed().isEmpty())
            record[Wire::comentario] = Core::toStd(purchase.comment.trimmed());
        Backend::Query insert(w(Wire::supplyPurchases));
        insert.insert(std::move(record)).select(w(Wire::id)).single();
        auto inserting = m_backend.run(std::move(insert));
        const Core::Json stored = co_await inserting;
        if (purchase.ticketPhoto) {
            auto entering = setExpensePhoto(*store, w(Wire::supplyPhotosKey),
                                            Core::text(stored, Wire::id), purchase.ticketPhoto);
            co_await entering;
        }
        ticketEntered = true;
        if (!purchase.addToArticles)
            co_return false;
        auto adding =
            addPurchaseToLocalArticles(*store, tenantId, businessType, std::move(purchase.article));
        co_return co_await adding;
    } catch (...) {
        if (!ticketEntered)
            Core::deleteLocalPhoto(purchase.ticketPhoto, store);
        Core::deleteLocalPhoto(articlePhoto, store);
        throw;
    }
}

} // namespace Business
