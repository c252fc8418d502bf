/*
 * Signs a user in with a code sent by e-mail, using one edge function for both steps. sendCode and
 * signIn build their request with requestBody, which adds this device's stored identifier, and
 * send it through callVerificationCode, which turns refusals into sentences. signIn then exchanges
 * the token hash in the reply for a session. The members are copied into local references before
 * the first wait, since the object may be gone afterwards.
 */
#include "core/accounts/emailcodesignin.h"

#include "core/backend/backend.h"
#include "core/backend/functionerror.h"
#include "core/errors/failures.h"
#include "core/format/uuid.h"
#include "core/session/passwordchangeflag.h"
#include "core/store/localstore.h"

#include <QHostInfo>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace Core {

namespace {

const QString kFunction = u"codigo-verificacion"_s;
const QString kDeviceKey = u"equipo:id"_s;

// What the function is sent for `action`: the address, the code when there is one, and this
// device.
QCoro::Task<Json> requestBody(LocalStore &store, const char *action, QString email,
                              std::optional<QString> code)
{
    Json b = Json::object();
    b["accion"] = action;
    b["correo"] = toStd(email);
    // Without a code the key is left out rather than sent empty; that is the case for "olvido".
    if (code)
        b["codigo"] = toStd(*code);
    auto device = deviceIdentifier(store);
    const QString id = co_await device;
    b["dispositivo"] = toStd(id);
    b["nombre"] = toStd(deviceName());
    co_return b;
}

} // namespace

QCoro::Task<> EmailCodeSignIn::sendCode(QString email)
{
    Backend::BackendClient &backend = m_backend;
    auto making = requestBody(m_store, "olvido", std::move(email), std::nullopt);
    Json request = co_await making;
    auto calling = callVerificationCode(backend, std::move(request));
    co_await calling;
}

QCoro::Task<> EmailCodeSignIn::signIn(QString email, QString typedCode)
{
    Backend::BackendClient &backend = m_backend;
    PasswordChangeFlag &passwordChange = m_passwordChange;
    try {
        // The typed code is reduced to its digits first, so "123 456" is sent as "123456".
        auto making = requestBody(m_store, "entrar", std::move(email), codeDigits(typedCode));
        Json request = co_await making;
        auto calling = callVerificationCode(backend, std::move(request));
        const Json reply = co_await calling;
        // Raised before the hash is verified, so the flag is already up when the session arrives.
        passwordChange.set(true);
        // A reply without a token hash is a failure, never a verification of "null".
        const std::optional<QString> tokenHash = maybeText(reply, "token_hash");
        if (!tokenHash || tokenHash->isEmpty())
            throw PlainMessage(u"No se pudo completar"_s);
        auto verifying = backend.auth().verifyTokenHash(*tokenHash, u"magiclink"_s);
        co_await verifying;
    } catch (const std::exception &) {
        // Runs for a failure at any step, even one before the flag was raised, and passes the same
        // exception on.
        passwordChange.set(false);
        throw;
    }
}

QString verificationRefusalText(int status, const Json &body)
{
    // A body that is not an object is read as an empty one, so the default texts below apply.
    const Json details = body.is_object() ? body : Json::object();
    if (status == 429) {
        const std::optional<double> espera = maybeNumber(details, "espera");
        // Fractions are cut off and a missing wait counts as 60. So 45.8 gives "Espera 45
        // segundos…", 599.9 still gives the wait sentence with 599, and 600 gives the one-hour
        // sentence.
        const qint64 wait = espera ? qint64(std::trunc(*espera)) : 60;
        if (wait < 600)
            return u"Espera %1 segundos para pedir otro código."_s.arg(wait);
        return u"Pediste demasiados códigos. Intenta en una hora."_s;
    }
    const QString error = maybeText(details, "error").value_or(u"No se pudo completar"_s);
    const std::optional<double> restantes = maybeNumber(details, "restantes");
    // With `restantes` at 2 the text ends in " (te quedan 2 intentos)"; at 0, or without the
    // field, the error stands alone.
    if (restantes && *restantes > 0)
        return error + u" (te quedan %1 intentos)"_s.arg(qint64(*restantes));
    return error;
}

QCoro::Task<Json> callVerificationCode(Backend::BackendClient &backend, Json body)
{
    std::optional<QString> refusal;
    try {
        auto invoking = backend.functions().invoke(kFunction, std::move(body));
        Backend::FunctionReply reply = co_await invoking;
        // A reply of another type becomes an empty object, so callers can look up keys without
        // checking; signIn then finds no token hash and fails.
        co_return reply.body.is_object() ? reply.body : Json::object();
    } catch (const Backend::FunctionError &error) {
        // Only a FunctionError is turned into a sentence; anything else leaves this coroutine
        // unchanged.
        refusal = verificationRefusalText(error.status(), error.body());
    }
    throw PlainMessage(*refusal);
}

QString codeDigits(const QString &typed)
{
    QString digits;
    for (const QChar c : typed) {
        // Compared by range because QChar::isDigit would also accept digits of other scripts.
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

QCoro::Task<QString> deviceIdentifier(LocalStore &store)
{
    // An empty stored text counts as missing and is replaced by a new identifier.
    if (const std::optional<QString> kept = store.getText(kDeviceKey); kept && !kept->isEmpty())
        co_return *kept;
    const QString made = newUuid();
    try {
        co_await store.setText(kDeviceKey, made);
    } catch (const std::exception &) {
        // Memory keeps it for this run; the next write tries again.
    }
    co_return made;
}

QString deviceName()
{
    return u"Windows · "_s + QHostInfo::localHostName();
}

} // namespace Core
