#pragma once

#include "core/errors/failures.h"
#include "core/json/row.h"

namespace Backend {

// An edge function answered with a status outside 200-299. Carries the status and the reply's
// decoded body (JSON when it is JSON, else the text as a JSON string), and the platform's error
// name when the platform itself answered (the "sb-error-code" header; empty for the function's own
// errors).
class FunctionError final : public Core::Failure
{
public:
    FunctionError(QString function, int status, Core::Json body, QString platformError = {});
    int status() const { return m_status; }
    const Core::Json &body() const { return m_body; }
    const QString &function() const { return m_function; }
    const QString &platformError() const { return m_platformError; }
    // The function's own error code ({"error":{"code":…}} or {"code":…}), empty when there is none.
    QString code() const;

private:
    QString m_function;
    int m_status = 0;
    Core::Json m_body;
    QString m_platformError;
};

} // namespace Backend
