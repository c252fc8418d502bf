#pragma once

#include "core/json/idtextmap.h"

#include <QString>

#include <optional>

namespace Catalog {

using Core::IdTextMap;
using Core::rowsToIdNameMap;

// The part of an item name used in its photo's file name: lower case, accents folded, only a-z and
// 0-9, at most 60 characters; "sinnombre" when nothing is left.
QString photoSlug(const QString &name);

// The photo file name of every item of one kind ("producto" or "servicio"): the short form
// foto_<kind>_<slug>.jpg when the slug is the item's alone, else the long form with the first 8
// characters of the id (without "-") appended.
IdTextMap photoFileNames(const QString &kind, const IdTextMap &names);

// The file name a photo reference points at: for "nube:" the part after "/" up to "@", for a path
// its last segment; nothing for no reference.
std::optional<QString> photoFileNameOfRef(const std::optional<QString> &reference);

// A tenant id that may become a folder or object-path segment: a lower-case UUID.
bool isValidTenantId(const QString &tenantId);

// A file name of this scheme: foto_(producto|servicio)_<slug>[_<8 hex>].jpg.
bool isValidPhotoFileName(const QString &fileName);

} // namespace Catalog
