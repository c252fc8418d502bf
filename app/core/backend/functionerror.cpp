/*
 * Turns the reply of a failed function call into an exception: the message comes from the known
 * shapes of the body, else from a text naming function and status, and the error code is read from
 * the kept body on demand.
 */
#include "core/backend/functionerror.h"

using namespace Qt::StringLiterals;

namespace Backend {

static QString messageOf(const Core::Json &body)
{
    if (body.is_object()) {
        const auto error = body.find("error");
        if (error != body.end()) {
            // An empty text here ends the search, so the constructor uses its own message.
            if (error->is_string())
                return QString::fromStdString(error->get<std::string>());
            if (error->is_object() && error->contains("message") && (*error)["message"].is_string())
                return QString::fromStdString((*error)["message"].get<std::string>());
        }
        if (body.contains("message") && body["message"].is_string())
            return QString::fromStdString(body["message"].get<std::string>());
    }
    return {};
}

// The base is initialised before the members, so `function` and `body` are read here before they
// are moved from.
FunctionError::FunctionError(QString function, int status, Core::Json body, QString platformError)
    : Core::Failure(messageOf(body).isEmpty()
                        ? u"La función %1 respondió con el estado %2."_s.arg(function).arg(status)
                        : messageOf(body)),
      m_function(std::move(function)), m_status(status), m_body(std::move(body)),
      m_platformError(std::move(platformError))
{
}

QString FunctionError::code() const
{
    if (!m_body.is_object())
        return {};
    const auto error = m_body.find("error");
    if (error != m_body.end() && error->is_object())
        return Core::text(*error, "code");
    return Core::text(m_body, "code");
}

} // namespace Backend
