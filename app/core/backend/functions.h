#pragma once

#include "core/backend/transport.h"
#include "core/json/row.h"

#include <QUrl>

#include <QCoroTask>

namespace Backend {

struct FunctionReply
{
    int status = 0;
    Core::Json body; // decoded JSON, or the text as a JSON string, or null when empty
};

// Calls edge functions: POST <functions>/<name> with a JSON body. A 2xx reply gives status and
// body; any other status fails with FunctionError (status and decoded body); no answer fails with
// Core::NetworkError.
class FunctionsClient
{
public:
    FunctionsClient(Transport &keyed, QUrl functionsBase);
    QCoro::Task<FunctionReply> invoke(QString name, Core::Json body = Core::Json::object());

private:
    Transport &m_transport;
    QUrl m_base;
};

} // namespace Backend
