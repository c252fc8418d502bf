#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"

#include <QCoroTask>
#include <QDateTime>

namespace Backend {
class BackendClient;
}
namespace Core {
class LocalStore;
}

namespace Business {

// Reads everything a configuration export holds (the business row, categories, active products,
// services, memberships and resources, the hours, and this device's local articles and social
// links), all started at once, and yields the "pos-config" document made at `now`. Any failing
// read fails the whole export.
QCoro::Task<Core::Json> readConfigExportData(Backend::BackendClient &backend,
                                             Core::LocalStore &store,
                                             Core::SharedBusinessSession session, QDateTime now);

} // namespace Business
