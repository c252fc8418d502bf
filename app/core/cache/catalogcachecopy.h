#pragma once

#include "core/json/row.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Core::detail {

// One row of a kept catalog copy with what the sync needs of it. Immutable once made: versions of a
// copy share their unchanged rows, and the rows are read from the worker thread.
struct KeptRow
{
    std::string id;  // `id` as text ("" for a row that is not an object or has none)
    QString sortKey; // lower-case `nombre` ("null" when missing)
    Json row;
};
using KeptRowPtr = std::shared_ptr<const KeptRow>;

// A decoded kept copy: the rows in stored order, the position of each id (the last row that carries
// it) and the positions in name order (equal names in stored order). Immutable once built.
struct KeptCopy
{
    std::vector<KeptRowPtr> rows;
    std::unordered_map<std::string_view, std::uint32_t> index; // views into the rows' ids
    std::vector<std::uint32_t> byName;
};
using KeptCopyPtr = std::shared_ptr<const KeptCopy>;

std::string idText(const Json &row);
QString sortKeyOf(const Json &row);

KeptCopyPtr buildKeptCopy(Json::array_t rows);
// The copy a kept text holds, or nothing when the text is not a JSON array.
KeptCopyPtr decodeKeptCopy(const QString &text);
KeptCopyPtr decodeKeptCopyUtf8(QByteArray utf8);
// The same text as dumpJson() of the rows as one array.
QString encodeKeptCopy(const KeptCopy &copy);
std::string encodeKeptCopyUtf8(const KeptCopy &copy);
// A deep copy of the rows in name order.
Json rowsByName(const KeptCopy &copy);
// Raises `newest` to the row's `actualizado_en` text, or that of one of its embedded `inventario`
// rows, when it is greater.
void considerChanges(const Json &row, std::optional<std::string> &newest);
// The greatest `actualizado_en` text among the rows and their embedded `inventario` rows.
std::optional<std::string> newestChange(const KeptCopy &copy);

// A delta applied to a kept copy: first the deleted ids leave, then the changed rows in order (a
// row whose `activo` is exactly true replaces the row of its id or is added at the end; any other
// row removes its id). `touched` tells whether anything was removed, replaced or added; when not,
// `copy` is the old copy.
struct AppliedDelta
{
    KeptCopyPtr copy;
    bool touched = false;
};
AppliedDelta applyDelta(const KeptCopyPtr &old, const std::vector<std::string> &deletedIds,
                        const Json &changed);

} // namespace Core::detail
