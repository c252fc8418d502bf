/*
 * Serves two POST functions: signing in with a mailed six-digit code, and letting a tenant's admin
 * create accounts. handle() screens the caller, name and method, then passes the parsed body on.
 * The handlers refuse by throwing a GatewayError, which handle() renders, so a throw is the normal
 * way out and whatever must survive it has to be committed first. The code flow takes two
 * requests, "olvido" and then "entrar", joined by the auth.email_codes row for the same address
 * and device.
 */
#include "functions/functionsservice.h"
#include "gateway/jsontext.h"

#include "auth/authservice.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace StandIn {

namespace {

GatewayError refusal(int status, const QString &message, Json extra = Json::object())
{
    GatewayError e({}, status, message);
    e.extra = std::move(extra);
    return e;
}

// Sign-in codes one client address may ask for per hour, whatever the addresses and devices named.
constexpr int kCodesPerAddress = 20;

// One text covers a missing, expired, used or exhausted code and a vanished account, so the answer
// does not tell these cases apart.
const QString kExpired = QStringLiteral("El código venció o no es válido. Pide uno nuevo.");

// Compares against '0' to '9' because QChar::isDigit also accepts the digits of other scripts. An
// empty string is not a number here.
bool asciiDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (const QChar ch : s)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}

} // namespace

HttpResponse FunctionsService::handle(const HttpRequest &r, const CallerResult &who,
                                      PgConnection &c)
{
    if (who.failure != CallerFailure::None) {
        HttpResponse resp = HttpResponse::json(401, R"({"code":401,"message":"Invalid JWT"})");
        resp.setHeader("sb-error-code", "INVALID_JWT");
        return resp;
    }
    // Takes the first segment after the prefix, so "/functions/v1/usuarios/x" still selects
    // "usuarios". The prefix is cut by length and not compared.
    const QString name = r.path.mid(QStringLiteral("/functions/v1/").size()).section(u'/', 0, 0);
    if (name != QStringLiteral("codigo-verificacion") && name != QStringLiteral("usuarios")) {
        HttpResponse resp = HttpResponse::json(
            404, R"({"code":"NOT_FOUND","message":"Requested function was not found"})");
        resp.setHeader("sb-error-code", "NOT_FOUND");
        return resp;
    }
    if (r.method != "POST") {
        HttpResponse resp = HttpResponse::json(
            405, R"({"code":"METHOD_NOT_ALLOWED","message":"Method not allowed"})");
        resp.setHeader("sb-error-code", "METHOD_NOT_ALLOWED");
        return resp;
    }
    try {
        const Json body = parseClientJson(r.body.toStdString());
        if (!body.is_object())
            throw refusal(400, QStringLiteral("La solicitud no tiene el formato esperado."));
        if (name == QStringLiteral("codigo-verificacion"))
            return verificationCode(r, body, c);
        return users(r, who.caller, body, c);
    } catch (const GatewayError &e) {
        return render(e, Service::Functions);
    } catch (const PgError &e) {
        // PostgreSQL rejects further statements in a failed transaction, so it is rolled back
        // before the connection is used again. The client gets a general text; the SQLSTATE goes
        // to the log.
        if (c.inFailedState())
            c.exec("ROLLBACK");
        qWarning("functions: database refusal %s", qPrintable(e.sqlstate));
        return render(refusal(500, QStringLiteral("No se pudo completar la operación.")),
                      Service::Functions);
    }
}

HttpResponse FunctionsService::verificationCode(const HttpRequest &r, const Json &body,
                                                PgConnection &c)
{
    const QString action = jsonString(body, "accion");
    const QString email = jsonString(body, "correo").trimmed().toLower();
    const QString device = jsonString(body, "dispositivo");
    if (action == QStringLiteral("olvido")) {
        if (!AuthService::plausibleEmail(email))
            throw refusal(400, QStringLiteral("Escribe un correo válido."));
        const QString deviceName = jsonString(body, "nombre");
        // Four limits apply: one code per minute and five per hour for the email, ten per hour for
        // the device, and kCodesPerAddress for the remote address. The hits come after the last
        // check, so a request refused by a later limit does not reach the counting of the earlier
        // ones. They also precede the account lookup, so unknown emails count the same.
        if (auto wait = m_ctx.limits.check(QStringLiteral("code-min:") + email, 1, 60))
            throw refusal(429, QStringLiteral("Espera un momento para pedir otro código."),
                          {{"espera", *wait}});
        if (auto wait = m_ctx.limits.check(QStringLiteral("code-hour:") + email, 5, 3600))
            throw refusal(429, QStringLiteral("Pediste demasiados códigos. Intenta en una hora."),
                          {{"espera", *wait}});
        if (auto wait = m_ctx.limits.check(QStringLiteral("code-device:") + device, 10, 3600))
            throw refusal(429, QStringLiteral("Pediste demasiados códigos. Intenta en una hora."),
                          {{"espera", *wait}});
        if (auto wait = m_ctx.limits.check(QStringLiteral("code-address:") + r.remoteAddress,
                                           kCodesPerAddress, 3600))
            throw refusal(429, QStringLiteral("Pediste demasiados códigos. Intenta en una hora."),
                          {{"espera", *wait}});
        m_ctx.limits.hit(QStringLiteral("code-min:") + email, 1, 60);
        m_ctx.limits.hit(QStringLiteral("code-hour:") + email, 5, 3600);
        m_ctx.limits.hit(QStringLiteral("code-device:") + device, 10, 3600);
        m_ctx.limits.hit(QStringLiteral("code-address:") + r.remoteAddress, kCodesPerAddress, 3600);
        // The code is made and hashed whether or not the account exists, so that the time of the
        // answer does not tell one case from the other; only an existing account gets it stored and
        // mailed.
        const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000),
                                                      6, 10, QChar(u'0'));
        Transaction tx(c);
        // The one-row subselect makes the LEFT JOIN return a row even for an unknown email, with a
        // null id, so crypt() runs in both cases. An inner join would skip the hashing.
        PgResult u = c.exec("SELECT u.id, crypt($2, gen_salt('bf', 8)) FROM (SELECT 1) AS one "
                            "LEFT JOIN auth.users AS u ON u.email = $1",
                            {email.toStdString(), code.toStdString()});
        if (u.rows() > 0 && !u.isNull(0, 0)) {
            // There is one row per email and device. A new request overwrites the old code and
            // restores five attempts, so the earlier mail stops working and a used row becomes
            // valid again.
            c.exec("INSERT INTO auth.email_codes (correo, dispositivo, codigo_hash, expira_en) "
                   "VALUES ($1, $2, $3, now() + interval '10 minutes') "
                   "ON CONFLICT (correo, dispositivo) DO UPDATE SET codigo_hash = "
                   "EXCLUDED.codigo_hash, "
                   "creado_en = now(), expira_en = EXCLUDED.expira_en, intentos_restantes = 5, "
                   "usado = false",
                   {email.toStdString(), device.toStdString(), u.text(0, 1)});
            // Committed before mailing, so a code that arrives can already be found by "entrar".
            tx.commit();
            m_ctx.mail.send(
                email, QStringLiteral("Tu código para entrar"),
                QStringLiteral("Tu código para entrar en %1 es: %2\nVence en 10 minutos. Si no lo "
                               "pediste, ignora este correo.\n")
                    .arg(deviceName.isEmpty() ? QStringLiteral("tu equipo") : deviceName, code));
        }
        return HttpResponse::json(200, R"({"ok":true})");
    }
    if (action == QStringLiteral("entrar")) {
        // Counted on arrival, so correct codes use up the 20 tries per ten minutes as well.
        if (auto wait = m_ctx.limits.hit(QStringLiteral("entrar:") + r.remoteAddress, 20, 600))
            throw refusal(429, QStringLiteral("Demasiados intentos; espera unos minutos."),
                          {{"espera", *wait}});
        const QString code = jsonString(body, "codigo");
        Transaction tx(c);
        // FOR UPDATE makes parallel guesses for one row wait for each other; otherwise two could
        // read the same count and spend a single attempt. crypt() takes its salt from the stored
        // hash. Input that is not all digits is sent as an empty string, which the query treats as
        // a wrong code, so it still costs an attempt.
        PgResult row = c.exec(
            "SELECT ($3 <> '' AND codigo_hash = crypt($3, codigo_hash)), intentos_restantes, "
            "expira_en > now() AND NOT usado FROM auth.email_codes "
            "WHERE correo = $1 AND dispositivo = $2 FOR UPDATE",
            {email.toStdString(), device.toStdString(),
             asciiDigits(code) ? code.toStdString() : std::string()});
        if (row.rows() == 0 || row.text(0, 2) != "t" || std::atoi(row.text(0, 1).c_str()) <= 0)
            throw refusal(400, kExpired, {{"restantes", 0}});
        if (row.text(0, 0) != "t") {
            // The count drops from 5 to 4 on the first wrong code; on the fifth, 1 becomes 0 and
            // the row is marked used.
            const int left = std::atoi(row.text(0, 1).c_str()) - 1;
            c.exec(
                "UPDATE auth.email_codes SET intentos_restantes = $3::int, usado = ($3::int <= 0) "
                "WHERE correo = $1 AND dispositivo = $2",
                {email.toStdString(), device.toStdString(), std::to_string(left)});
            // The commit must come before the throws below, or the spent attempt would be lost
            // with the transaction.
            tx.commit();
            if (left <= 0)
                throw refusal(400, QStringLiteral("Demasiados intentos. Pide un código nuevo."),
                              {{"restantes", 0}});
            throw refusal(400, QStringLiteral("Código incorrecto."), {{"restantes", left}});
        }
        // Marking the code used, confirming the email and creating the token share one
        // transaction, so a database error in a later step does not burn the code.
        c.exec("UPDATE auth.email_codes SET usado = true WHERE correo = $1 AND dispositivo = $2",
               {email.toStdString(), device.toStdString()});
        // Entering a mailed code proves access to the mailbox, so the email is confirmed here;
        // coalesce keeps an earlier confirmation date.
        PgResult u =
            c.exec("UPDATE auth.users SET email_confirmed_at = coalesce(email_confirmed_at, now()) "
                   "WHERE email = $1 RETURNING id",
                   {email.toStdString()});
        // The account may have gone since the code was mailed. The commit keeps the code used even
        // though the request is refused.
        if (u.rows() == 0) {
            tx.commit();
            throw refusal(400, kExpired, {{"restantes", 0}});
        }
        // The answer carries a one-time token valid for 300 seconds, not a session.
        const QString token =
            m_auth.makeOneTimeToken(c, u.qtext(0, 0), QStringLiteral("magiclink"), 300);
        tx.commit();
        return HttpResponse::json(200, toBytes(Json{{"token_hash", token.toStdString()}}));
    }
    throw refusal(400, QStringLiteral("Acción no válida."));
}

HttpResponse FunctionsService::users(const HttpRequest &r, const Caller &caller, const Json &body,
                                     PgConnection &c)
{
    if (!caller.userToken)
        throw refusal(401, QStringLiteral("Inicia sesión de nuevo."));
    const QString tenant = jsonString(body, "tenant_id");
    const QString email = jsonString(body, "correo").trimmed().toLower();
    const QString password = jsonString(body, "password");
    const QString role = jsonString(body, "rol");
    {
        // The role check has its own transaction, finished before the inserts start in another.
        // mi_rol() receives only the tenant, so applyCaller() has to run before it to establish
        // who is asking.
        Transaction tx(c, true);
        m_ctx.applyCaller(c, caller, &r);
        std::optional<std::string> tenantParam;
        static const QRegularExpression uuid(QStringLiteral(
            "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
        // A malformed id stays null and ends in the 403 below; casting it to uuid would raise a
        // database error and give a 500.
        if (uuid.match(tenant).hasMatch())
            tenantParam = tenant.toStdString();
        PgResult who = c.exec("SELECT privado.mi_rol($1::uuid)", {tenantParam});
        tx.commit();
        if (!tenantParam || who.rows() == 0 || who.text(0, 0) != "admin")
            throw refusal(403, QStringLiteral("Solo el correo maestro puede crear usuarios."));
    }
    // "admin" is not in this list, so an admin cannot create another one here.
    if (role != QStringLiteral("gerente") && role != QStringLiteral("cajero") &&
        role != QStringLiteral("proveedor_servicio"))
        throw refusal(400, QStringLiteral("Rol no válido."));
    if (!AuthService::plausibleEmail(email))
        throw refusal(400, QStringLiteral("Escribe un correo válido."));
    const QStringList weak = AuthService::weakPasswordReasons(password);
    if (!weak.isEmpty()) {
        bool letter = false;
        for (const QChar ch : password)
            letter = letter || ch.isLetter();
        // weakPasswordReasons() decides; this only picks the text, in order. "abc" gets the length
        // message, "1234567890" the letter one and "abcdefghij" the number one. The last branch
        // takes whatever remains, so a new password rule needs its own text here.
        throw refusal(400, password.size() < 10
                               ? QStringLiteral("La contraseña debe tener al menos 10 caracteres.")
                           : !letter
                               ? QStringLiteral("La contraseña debe tener al menos una letra.")
                               : QStringLiteral("La contraseña debe tener al menos un número."));
    }
    // Only checked here; the hit follows the commit, so refused requests do not use up the
    // caller's 20 accounts per hour.
    if (m_ctx.limits.check(QStringLiteral("usuarios:") + caller.userId, 20, 3600))
        throw refusal(429, QStringLiteral("Demasiadas cuentas creadas; intenta más tarde."));
    // Both inserts share a transaction, so a failed membership does not leave an account without a
    // tenant.
    Transaction tx(c);
    PgResult ins = c.exec("INSERT INTO auth.users (email, encrypted_password, raw_user_meta_data, "
                          "raw_app_meta_data, email_confirmed_at) "
                          "VALUES ($1, crypt($2, gen_salt('bf', 8)), '{}'::jsonb, "
                          "'{\"provider\":\"email\",\"providers\":[\"email\"]}'::jsonb, now()) "
                          "ON CONFLICT DO NOTHING RETURNING id",
                          {email.toStdString(), password.toStdString()});
    // ON CONFLICT DO NOTHING returns no row for an existing account, which gives a clear 409
    // instead of a database error. It also settles two simultaneous requests for the same email.
    if (ins.rows() == 0)
        throw refusal(409,
                      QStringLiteral("Ese correo ya tiene cuenta; usa «Autorizar existente»."));
    c.exec("INSERT INTO public.tenant_usuarios (tenant_id, usuario_id, rol, titular) VALUES "
           "($1::uuid, $2::uuid, $3, false)",
           {tenant.toStdString(), ins.text(0, 0), role.toStdString()});
    tx.commit();
    m_ctx.limits.hit(QStringLiteral("usuarios:") + caller.userId, 20, 3600);
    return HttpResponse::json(
        200, toBytes(Json{{"usuario_id", ins.text(0, 0)}, {"email", email.toStdString()}}));
}

} // namespace StandIn
