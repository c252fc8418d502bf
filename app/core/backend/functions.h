#pragma once

#include "core/backend/transport.h"
#include "core/json/row.h"

#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace Core {
class Clock;
}

namespace Backend {

struct FunctionReply
{
    int status = 0;
    Core::Json body; // decoded JSON, or the text as a JSON string, or null when empty
};

// Calls edge functions: POST <functions>/<name> with a JSON body. A 2xx reply gives status and
// body; any other status fails with FunctionError (status and decoded body); no answer fails with
// Core::NetworkError. Each call ends by itself: after `limit` (by default the client's) its request
// is aborted and it fails with Core::TimeoutError.
class FunctionsClient
{
public:
    FunctionsClient(Transport &keyed, QUrl functionsBase, std::chrono::milliseconds limit,
                    const Core::Clock &clock);
    QCoro::Task<FunctionReply>
    invoke(QString name, Core::Json body = Core::Json::object(),
           std::optional<std::chrono::milliseconds> limit = std::nullopt);

private:
    Transport &m_transport;
    QUrl m_base;
    std::chrono::milliseconds m_limit;
    const Core::Clock &m_clock;
};

} // namespace Backend
