#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"

#include <QCoroTask>

namespace Backend {
class BackendClient;
}

namespace Business {

// Writes `document` as the business's whole configuration and asks the written row back. Only when
// the backend answers with the row is the session's document replaced by a copy of it; an answer
// without a row (row security hides a business the user may not change) fails with a sentence and
// the session keeps its former document. The document is written as given, so keys this program
// does not know stay in it.
QCoro::Task<> storeBusinessConfiguration(Backend::BackendClient &backend,
                                         Core::SharedBusinessSession session, Core::Json document);

} // namespace Business
