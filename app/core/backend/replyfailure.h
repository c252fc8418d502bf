#pragma once

#include "core/backend/http.h"
#include "core/errors/failures.h"

#include <QByteArray>

#include <exception>
#include <variant>

namespace Backend {

// What a non-2xx answer of the REST interface (or storage) means: either the backend said no
// (BackendError with the body's code, message, details, hint and the status), or the answer is a
// transient condition that counts as "unreachable" (NetworkError): a status of 500 or more, or a
// connection-class SQL state (08…, 53…, 57…, 40001, 40P01) or PGRST000-003 in any status.
using RestFailure = std::variant<Core::BackendError, Core::NetworkError>;
RestFailure fromReply(int status, const QByteArray &body);
[[noreturn]] void throwRestFailure(int status, const QByteArray &body);

// Whether a backend error code names a transient condition of the database or the gateway.
bool isTransientCode(const QString &code);

// The auth service's refusal (AuthError), or its unreachable variant for a status of 500 or more.
// Reads "code" (string, the 2024-01-01 shape), else "error_code"; message from "msg", "message",
// "error_description" or "error".
Core::AuthError authFromReply(int status, const QByteArray &body);

// The storage service's refusal: the body's statusCode/code/message (its HTTP status is 400 for
// most).
RestFailure storageFromReply(int status, const QByteArray &body);

} // namespace Backend
