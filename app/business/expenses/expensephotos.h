#pragma once

#include <QHash>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace Core {
class LocalStore;
}

namespace Business {

// Pictures of expenses, kept on this device only: row key -> picture reference, one JSON object
// per list in the local store (the key carries no business id; row keys are unique anyway).
using ExpensePhotoMap = QHash<QString, QString>;

// The map under `key`; empty when there is none. Fails with a LocalError when the stored text is
// not a JSON object of texts.
ExpensePhotoMap loadExpensePhotos(const Core::LocalStore &store, const QString &key);

// Sets (or with nothing, removes) the picture of `rowKey`. The picture the entry named before is
// deleted when it is not the new one. Read, change and write happen before the first suspension, so
// two of these never lose each other's entry; completes when the map is on disk.
QCoro::Task<> setExpensePhoto(Core::LocalStore &store, QString key, QString rowKey,
                              std::optional<QString> reference);

// A picture picked for a save that did not happen: deleted unless it is the one already kept.
void discardChosenPhoto(const std::optional<QString> &chosen, const std::optional<QString> &current,
                        Core::LocalStore *store);

} // namespace Business
