/*
 * Keeps a JSON object of picture references in the local store and deletes local pictures that
 * lose their place in it. A change reads the whole map, alters one entry and writes the whole map
 * back; a picture that never reached the map goes through discardChosenPhoto() instead.
 */
#include "business/expenses/expensephotos.h"

#include "core/errors/failures.h"
#include "core/json/row.h"
#include "core/store/localstore.h"
#include "core/store/photostore.h"

using namespace Qt::StringLiterals;

namespace Business {

ExpensePhotoMap loadExpensePhotos(const Core::LocalStore &store, const QString &key)
{
    ExpensePhotoMap map;
    const std::optional<QString> stored = store.getText(key);
    if (!stored)
        return map;
    const std::optional<Core::Json> parsed = Core::parseJson(*stored);
    // Damaged text throws instead of reading as empty. setExpensePhoto() starts with this read, so
    // it cannot overwrite such text with a nearly empty map.
    if (!parsed || !parsed->is_object())
        throw Core::LocalError(u"Leer las fotos de los gastos"_s, key, u"no es un objeto"_s);
    for (auto it = parsed->begin(); it != parsed->end(); ++it) {
        if (!it.value().is_string())
            throw Core::LocalError(u"Leer las fotos de los gastos"_s, key, u"no es un texto"_s);
        map.insert(Core::fromStd(it.key()), Core::fromStd(it.value().get<std::string>()));
    }
    return map;
}

QCoro::Task<> setExpensePhoto(Core::LocalStore &store, QString key, QString rowKey,
                              std::optional<QString> reference)
{
    ExpensePhotoMap map = loadExpensePhotos(store, key);
    const auto entry = map.constFind(rowKey);
    // Copied out of the map because the insert or remove below can invalidate the iterator.
    const std::optional<QString> before =
        entry == map.constEnd() ? std::nullopt : std::optional<QString>(entry.value());
    if (before != reference)
        Core::deleteLocalPhoto(before, &store);
    if (reference)
        map.insert(rowKey, *reference);
    else
        map.remove(rowKey);
    Core::Json object = Core::Json::object();
    // QHash gives its keys in no fixed order; sorting makes the order of insertion repeatable.
    QStringList keys = map.keys();
    keys.sort();
    for (const QString &k : keys)
        object[Core::toStd(k)] = Core::toStd(map.value(k));
    auto writing = store.setText(key, Core::dumpJson(object));
    co_await writing;
}

void discardChosenPhoto(const std::optional<QString> &chosen, const std::optional<QString> &current,
                        Core::LocalStore *store)
{
    if (chosen && chosen != current)
        Core::deleteLocalPhoto(chosen, store);
}

} // namespace Business
