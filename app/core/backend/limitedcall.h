#pragma once

#include "core/async/withtimeout.h"
#include "core/backend/http.h"
#include "core/backend/transport.h"

#include <chrono>
#include <functional>
#include <memory>

namespace Backend {

// `work`, whose requests go with `abort`, under a total limit on `clock`: at the limit its
// requests are aborted (the connection is freed, a late answer is never read) and the caller gets
// Core::TimeoutError. A caller may still give it up sooner (withTimeout with a tighter limit).
template <typename T>
AbortableTask<T> limitedCall(QCoro::Task<T> work, std::shared_ptr<RequestAbort> abort,
                             std::chrono::milliseconds limit, const Core::Clock &clock)
{
    std::function<void()> giveUp = [abort] { abort->abort(); };
    return {withTimeout(std::move(work), limit, clock, giveUp), giveUp};
}

// One request through `transport` under a total limit (see limitedCall).
inline AbortableTask<HttpResponse> sendWithin(Transport &transport, HttpRequest request,
                                              std::chrono::milliseconds limit,
                                              const Core::Clock &clock)
{
    auto abort = std::make_shared<RequestAbort>();
    request.abort = abort;
    return limitedCall(transport.send(std::move(request)), abort, limit, clock);
}

} // namespace Backend
