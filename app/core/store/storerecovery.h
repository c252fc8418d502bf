#pragma once

#include "core/store/localstorereader.h"

namespace Core::detail {

// Puts together what a start could read of a damaged main file (`newer`) and of the backup
// (`older`, whole or salvaged too), key by key:
// - a value of the main file wins over the backup's; a key only one of them holds is kept;
// - lists: an item that is a JSON object with an "id" (a queued or rejected sale) is kept when
//   either file holds it, once, the backup's own ones first (they were queued earlier); a list
//   that breaks off in the main file adds its whole items to the backup's list;
// - a text that is a JSON object in both (the map of transfer-proof photos) keeps the members of
//   both, the main file's winning.
StoreValues mergeRecovered(const SalvagedStore &newer, const SalvagedStore &older);

} // namespace Core::detail
