/*
 * Merges two partly readable copies of the store into one set of values. The merge starts from
 * everything the older copy gives, lays the newer copy's whole values over it, and handles the
 * newer copy's broken-off lists last. Lists are joined item by item through the ids of their JSON
 * objects, and texts member by member when both are JSON objects. Both inputs stay unchanged.
 */
#include "core/store/storerecovery.h"

#include "core/json/row.h"

#include <QSet>

namespace Core::detail {

namespace {

// What tells two items of a list apart: the "id" of a JSON object that has one, else nothing.
std::optional<QString> idOf(const QString &item)
{
    const std::optional<Json> row = parseJson(item);
    if (!row || !row->is_object())
        return std::nullopt;
    const auto id = row->find("id");
    if (id == row->end() || id->is_null())
        return std::nullopt;
    // The id is compared in its JSON form, so its type counts: the number 7 and the text "7" are
    // different ids.
    return fromStd(id->dump());
}

QSet<QString> idsOf(const QStringList &items)
{
    QSet<QString> ids;
    for (const QString &item : items) {
        if (const std::optional<QString> id = idOf(item))
            ids.insert(*id);
    }
    return ids;
}

// The newer list as it is, after the older list's items with an id the newer one lacks.
QStringList withOlderItems(const QStringList &newer, const QStringList &older)
{
    // With newer [B2, C] and older [A, B1], where B1 and B2 share an id, the result is [A, B2, C].
    // An older item without an id is left out, as nothing can tell whether the newer list replaced
    // it.
    const QSet<QString> ids = idsOf(newer);
    QStringList merged;
    for (const QString &item : older) {
        const std::optional<QString> id = idOf(item);
        if (id && !ids.contains(*id))
            merged.append(item);
    }
    merged.append(newer);
    return merged;
}

// The older list after the whole items of a newer list that broke off, each item once.
QStringList withCutItems(const QStringList &older, const QStringList &cut)
{
    // With older [A, B] and cut [B, C] the result is [A, B, C]. Here the older version of a shared
    // id stays. Items without an id are compared by their whole text, and each id added joins the
    // set so that a repeat inside the cut list is skipped too.
    QSet<QString> ids = idsOf(older);
    QStringList merged = older;
    for (const QString &item : cut) {
        const std::optional<QString> id = idOf(item);
        if (id ? ids.contains(*id) : merged.contains(item))
            continue;
        if (id)
            ids.insert(*id);
        merged.append(item);
    }
    return merged;
}

std::optional<QString> mergedObjects(const QString &newer, const QString &older)
{
    std::optional<Json> mine = parseJson(newer);
    const std::optional<Json> theirs = parseJson(older);
    if (!mine || !theirs || !mine->is_object() || !theirs->is_object())
        return std::nullopt;
    // Starting from the older object lets the newer members overwrite it: {"a":1,"b":2} under
    // {"b":3} gives {"a":1,"b":3}. Only the top level is merged; a nested object is replaced
    // whole.
    Json merged = *theirs;
    for (auto it = mine->begin(); it != mine->end(); ++it)
        merged[it.key()] = it.value();
    return dumpJson(merged);
}

// Looks among the whole values first, then among the cut lists. The answer is null when the key is
// absent or holds something other than a list, and otherwise points into `store`, so it must not
// outlive it.
const QStringList *listIn(const SalvagedStore &store, const QString &key)
{
    const auto it = store.values.constFind(key);
    if (it != store.values.cend())
        return std::get_if<QStringList>(&*it);
    const auto cut = store.cutLists.constFind(key);
    return cut == store.cutLists.cend() ? nullptr : &*cut;
}

} // namespace

StoreValues mergeRecovered(const SalvagedStore &newer, const SalvagedStore &older)
{
    StoreValues merged = older.values;
    for (auto it = older.cutLists.cbegin(); it != older.cutLists.cend(); ++it) {
        if (!merged.contains(it.key()))
            merged.insert(it.key(), StoreValue(it.value()));
    }
    for (auto it = newer.values.cbegin(); it != newer.values.cend(); ++it) {
        const auto before = merged.constFind(it.key());
        if (before == merged.cend()) {
            merged.insert(it.key(), it.value());
            continue;
        }
        const auto *list = std::get_if<QStringList>(&it.value());
        const auto *olderList = std::get_if<QStringList>(&*before);
        const auto *text = std::get_if<QString>(&it.value());
        const auto *olderText = std::get_if<QString>(&*before);
        if (list && olderList) {
            // The joined list is complete before insert() replaces the entry that olderList points
            // into.
            merged.insert(it.key(), StoreValue(withOlderItems(*list, *olderList)));
        } else if (text && olderText) {
            const std::optional<QString> objects = mergedObjects(*text, *olderText);
            // If either text is not a JSON object, the newer text stands as it is.
            merged.insert(it.key(), StoreValue(objects.value_or(*text)));
        } else {
            // The two copies hold different types, or a type that has no merge, so the newer value
            // wins.
            merged.insert(it.key(), it.value());
        }
    }
    for (auto it = newer.cutLists.cbegin(); it != newer.cutLists.cend(); ++it) {
        // Joined with the list of the older copy itself; without one, the cut items start from an
        // empty list and are still freed of repeats.
        const QStringList *olderList = listIn(older, it.key());
        merged.insert(it.key(),
                      StoreValue(withCutItems(olderList ? *olderList : QStringList(), it.value())));
    }
    return merged;
}

} // namespace Core::detail
