#pragma once

#include "core/store/localstorefile.h"

#include <optional>

namespace Core::detail {

// Fast reading of a store document in the layout the store writes (any whitespace, any key order
// inside an entry). A big store is mostly long texts; this copies them in bulk instead of character
// by character. Nothing when the bytes are not exactly such a document; the caller then uses the
// general JSON parser, which decides whether the document is bad.
std::optional<StoreValues> readStoreDocumentFast(const QByteArray &bytes);

// What can still be read of a damaged document in the store's own layout (cut short, or with a
// stretch of zeros or garbage): every whole entry, and of a list entry that breaks off, the items
// before the break. Each whole entry is read as it was written, or not at all.
struct SalvagedStore
{
    StoreValues values;
    QHash<QString, QStringList> cutLists;
};
SalvagedStore salvageStoreDocument(const QByteArray &bytes);

// Appends `s` as a JSON string literal (UTF-8, with the escapes JSON requires).
void appendJsonString(QByteArray &out, const QString &s);

} // namespace Core::detail
