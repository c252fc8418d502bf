/*
 * Runs HTTP tests against an in-process gateway whose database is filled once per suite. Suite
 * setup starts the server, loads the SQL rows and builds the HTTP client; teardown drops the
 * client and then the server. Tests get a token, either by signing in or by signing claims
 * directly, and pass it to the client, which blocks until the answer arrives. Server, client and
 * token cache are static, so rows changed by one test are seen by later tests of the suite.
 */
#include "standinfixture.h"

#include "auth/jwt.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace StandInTests {

std::unique_ptr<TestSupport::StandInServer> StandInTest::s_server;
std::unique_ptr<Http> StandInTest::s_http;
std::map<std::string, QString> StandInTest::s_tokens;

Json Reply::json() const
{
    // With exceptions off, a body that isn't JSON yields a discarded value instead of throwing, so
    // check is_discarded() where the body may be empty or plain text.
    return Json::parse(body.toStdString(), nullptr, false);
}

QByteArray Reply::header(const QByteArray &name) const
{
    // Keys were lowered when the reply was built, so "Content-Range" and "content-range" find the
    // same entry. An absent header gives a null array.
    const auto it = headers.find(name.toLower());
    return it == headers.end() ? QByteArray() : it->second;
}

QString enc(const QString &value)
{
    // Everything but letters, digits and "-._~" is escaped, so "a,b" becomes "a%2Cb". Encode
    // single values only: a whole query would lose its "&" and "=".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

Reply Http::send(const QByteArray &method, const QString &target, const QByteArray &body,
                 const QString &token, const Headers &headers) const
{
    // Created on first use and never deleted, so all clients share it and it isn't destroyed
    // during static cleanup at exit.
    static QNetworkAccessManager *nam = new QNetworkAccessManager();
    // The target is parsed as already encoded, so a "%2C" in it isn't escaped a second time.
    QNetworkRequest req(QUrl::fromEncoded((m_base + target).toUtf8(), QUrl::StrictMode));
    // A 3xx answer reaches the test with its own status and headers instead of being followed.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    req.setRawHeader("apikey", m_key.toUtf8());
    req.setRawHeader("Authorization", "Bearer " + (token.isEmpty() ? m_key : token).toUtf8());
    if (!body.isEmpty() || method == "POST" || method == "PATCH")
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    for (const auto &[k, v] : headers) {
        // A null value leaves the defaults set above alone; passing it on would unset them. A
        // non-null value replaces a default of the same name, such as apikey.
        if (v.isNull())
            continue;
        req.setRawHeader(k, v);
    }
    QNetworkReply *reply = nam->sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after 15 seconds. The loop is the timer's context, so a timer still pending
    // when this function returns is dropped with it.
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    Reply r;
    // Stays 0 when no HTTP status came back, for instance on a refused connection.
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    for (const auto &[k, v] : reply->rawHeaderPairs())
        r.headers[k.toLower()] = v;
    reply->deleteLater();
    return r;
}

// The ids must match those in Ids, and the password must match kPassword. In the raw string,
// quotes and backslashes reach SQL unchanged. Milk is inactive yet has stock of 3, while bread is
// active without a stock row.
static const char *kFixture = R"SQL(
INSERT INTO auth.users (id, email, encrypted_password, email_confirmed_at) VALUES
  ('a0000000-0000-4000-8000-00000000000a', 'admin.a@prueba.test', crypt('Clave12345', gen_salt('bf', 4)), now()),
  ('a0000000-0000-4000-8000-00000000000c', 'caja.a@prueba.test', crypt('Clave12345', gen_salt('bf', 4)), now()),
  ('b0000000-0000-4000-8000-00000000000a', 'admin.b@prueba.test', crypt('Clave12345', gen_salt('bf', 4)), now());
INSERT INTO public.tenants (id, nombre, giro_negocio, titular_id) VALUES
  ('a0000000-0000-4000-8000-0000000000a1', 'Negocio A', 'abarrotes', 'a0000000-0000-4000-8000-00000000000a'),
  ('b0000000-0000-4000-8000-0000000000a1', 'Negocio B', 'abarrotes', 'b0000000-0000-4000-8000-00000000000a');
INSERT INTO public.tenant_usuarios (tenant_id, usuario_id, rol, titular) VALUES
  ('a0000000-0000-4000-8000-0000000000a1', 'a0000000-0000-4000-8000-00000000000a', 'admin', true),
  ('a0000000-0000-4000-8000-0000000000a1', 'a0000000-0000-4000-8000-00000000000c', 'cajero', false),
  ('b0000000-0000-4000-8000-0000000000a1', 'b0000000-0000-4000-8000-00000000000a', 'admin', true);
INSERT INTO public.sucursales (id, tenant_id, nombre) VALUES
  ('a0000000-0000-4000-8000-0000000000b1', 'a0000000-0000-4000-8000-0000000000a1', 'Centro'),
  ('b0000000-0000-4000-8000-0000000000b1', 'b0000000-0000-4000-8000-0000000000a1', 'Norte');
INSERT INTO public.cajas (id, tenant_id, sucursal_id, nombre) VALUES
  ('a0000000-0000-4000-8000-0000000000c1', 'a0000000-0000-4000-8000-0000000000a1', 'a0000000-0000-4000-8000-0000000000b1', 'Caja 1');
INSERT INTO public.productos (id, tenant_id, nombre, precio, atributos, activo) VALUES
  ('a0000000-0000-4000-8000-000000000101', 'a0000000-0000-4000-8000-0000000000a1', 'Café "Oaxaca", molido (1/2 kg)', 95.5, '{"menu": true}', true),
  ('a0000000-0000-4000-8000-000000000102', 'a0000000-0000-4000-8000-0000000000a1', 'Pan dulce', 8, '{}', true),
  ('a0000000-0000-4000-8000-000000000103', 'a0000000-0000-4000-8000-0000000000a1', 'Leche 1 L', 27, '{}', false),
  ('b0000000-0000-4000-8000-000000000101', 'b0000000-0000-4000-8000-0000000000a1', 'Secreto B', 1, '{}', true);
INSERT INTO public.inventario (producto_id, sucursal_id, tenant_id, existencia) VALUES
  ('a0000000-0000-4000-8000-000000000101', 'a0000000-0000-4000-8000-0000000000b1', 'a0000000-0000-4000-8000-0000000000a1', 10),
  ('a0000000-0000-4000-8000-000000000103', 'a0000000-0000-4000-8000-0000000000b1', 'a0000000-0000-4000-8000-0000000000a1', 3),
  ('b0000000-0000-4000-8000-000000000101', 'b0000000-0000-4000-8000-0000000000b1', 'b0000000-0000-4000-8000-0000000000a1', 99);
-- Generic fixtures of the REST grammar (not part of the product schema).
CREATE TABLE public.fx_textos (id integer PRIMARY KEY, texto text, numero numeric);
GRANT SELECT ON public.fx_textos TO authenticated;
INSERT INTO public.fx_textos VALUES
  (1, 'a,b', 1), (2, 'it''s', 2), (3, 'x(y)z', 3), (4, 'back\slash', 4), (5, '100%', 5), (6, 'star*', 6),
  (7, 'semi;colon', 7), (8, '-- comment', 8), (9, 'ñandú ÄÖ', 9), (10, 'quote"inside', 10), (11, 'plain', 11);
CREATE FUNCTION public.fx_suma(p_a integer, p_b integer DEFAULT 1) RETURNS integer LANGUAGE sql AS $$ SELECT p_a + p_b $$;
CREATE FUNCTION public.fx_nada(p_x text) RETURNS void LANGUAGE sql AS $$ SELECT $$;
CREATE FUNCTION public.fx_doc(p_x jsonb) RETURNS jsonb LANGUAGE sql AS $$ SELECT jsonb_build_object('eco', p_x) $$;
CREATE FUNCTION public.fx_falla(p_msg text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION USING MESSAGE = p_msg, ERRCODE = 'PT429', HINT = '7'; END $$;
GRANT EXECUTE ON FUNCTION public.fx_suma(integer, integer), public.fx_nada(text), public.fx_doc(jsonb),
  public.fx_falla(text) TO authenticated;
)SQL";

void StandInTest::SetUpTestSuite()
{
    // Leaves the server and client null, which SetUp has to handle before a test body uses them.
    if (!TestSupport::databaseAvailable())
        return;
    StandIn::GatewayOptions options;
    options.workers = 4;
    s_server = std::make_unique<TestSupport::StandInServer>(options);
    s_server->db().exec(kFixture);
    s_http = std::make_unique<Http>(s_server->url().toString(), s_server->anonKey());
    // Tokens belong to one server, so those cached by an earlier suite are dropped.
    s_tokens.clear();
}

void StandInTest::TearDownTestSuite()
{
    s_http.reset();
    s_server.reset();
}

void StandInTest::SetUp()
{
    REQUIRE_DATABASE();
    // The null check comes first, so running() is never called without a server.
    ASSERT_TRUE(s_server && s_server->running());
}

QString StandInTest::tokenFor(const char *email)
{
    // Cached by email: the second call for the same user returns the first token without another
    // request.
    auto it = s_tokens.find(email);
    if (it != s_tokens.end())
        return it->second;
    const Reply r = s_http->post(QStringLiteral("/auth/v1/token?grant_type=password"),
                                 {{"email", email}, {"password", kPassword}});
    const QString token = QString::fromStdString(r.json().value("access_token", ""));
    s_tokens[email] = token;
    return token;
}

QString StandInTest::signedToken(const Json &claims, const QByteArray &secret)
{
    QByteArray key = secret;
    // Without a given secret, the key comes from the server's data folder, trimmed of surrounding
    // whitespace. Passing another secret gives a token signed with a different key.
    if (key.isEmpty()) {
        QFile f(s_server->dataFolder() + QStringLiteral("/jwt_secret"));
        f.open(QIODevice::ReadOnly);
        key = f.readAll().trimmed();
    }
    return QString::fromLatin1(StandIn::Jwt::sign(claims, key));
}

} // namespace StandInTests
