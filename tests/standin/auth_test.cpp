/*
 * Exercises the gateway's /auth/v1 endpoints over HTTP, from sign-in and token refresh to mailed
 * PKCE links, and compares statuses and error codes. The fixture wraps the two token grants that
 * recur, so a test reads as a chain in which the tokens of one reply feed the next request. The
 * order inside a test matters, because refreshing, logging out, changing a password and following
 * a link all alter what the gateway accepts afterwards. Tests of the mailed flow also depend on a
 * gateway-wide confirmation setting, which a scope guard switches for their duration.
 */
#include "standinfixture.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

using namespace StandInTests;

namespace {

class AuthTest : public StandInTest
{
protected:
    // Sends no user token, since the password is the credential here. With the version header on
    // the request the tests read the textual error code under "code"; the raw sign-up in
    // hostile_test.cpp sends no such header and reads "error_code" instead.
    Reply signIn(const char *email, const char *password)
    {
        return http().post(QStringLiteral("/auth/v1/token?grant_type=password"),
                           {{"email", email}, {"password", password}}, {},
                           {{"X-Supabase-Api-Version", "2024-01-01"}});
    }
    // The e-mailed link flows need accounts that wait for their confirmation mail.
    struct MailedConfirmation
    {
        // The setting belongs to the gateway and would outlast the test, so the destructor puts it
        // back even when an ASSERT returns early. It writes the fixed value true, not the previous
        // one, so two guards must not be nested.
        MailedConfirmation() { gateway().setSignUpsConfirmedAtOnce(false); }
        ~MailedConfirmation() { gateway().setSignUpsConfirmedAtOnce(true); }
    };
    // Returns the whole reply because callers check refusals as well as successes. A JSON string
    // converts implicitly to the parameter, so a["refresh_token"] can be passed as it is; a value
    // of another type would throw.
    Reply refresh(const std::string &token)
    {
        return http().post(QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                           {{"refresh_token", token}}, {},
                           {{"X-Supabase-Api-Version", "2024-01-01"}});
    }
};

TEST_F(AuthTest, PasswordSignInGivesASessionWhoseTokenRunsAsTheUser)
{
    const Reply r = signIn("admin.a@prueba.test", kPassword);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const Json s = r.json();
    EXPECT_EQ(s["token_type"], "bearer");
    EXPECT_EQ(s["expires_in"], 3600);
    EXPECT_EQ(s["user"]["email"], "admin.a@prueba.test");
    const QString token = QString::fromStdString(s["access_token"].get<std::string>());
    // The token is proved by use: the user endpoint has to resolve it to the id the fixture knows
    // for this account.
    const Reply me = http().get(QStringLiteral("/auth/v1/user"), token);
    EXPECT_EQ(me.status, 200);
    EXPECT_EQ(me.json()["id"], Ids::adminA);

    // A wrong password on an existing account and an address without an account must give the same
    // status, code and text, so the answer does not reveal which addresses are registered.
    // std::pair deduces const char* for both members, which lets literals of different lengths
    // share one list.
    for (const auto &[email, password] : {std::pair{"admin.a@prueba.test", "Equivocada123"},
                                          std::pair{"nadie@prueba.test", "Clave12345"}}) {
        const Reply bad = signIn(email, password);
        EXPECT_EQ(bad.status, 400);
        EXPECT_EQ(bad.json()["code"], "invalid_credentials");
        EXPECT_EQ(bad.json()["message"], "Invalid login credentials");
    }
}

TEST_F(AuthTest, RefreshRotatesAndAReusedTokenFails)
{
    const Json first = signIn("caja.a@prueba.test", kPassword).json();
    const std::string old = first["refresh_token"];
    // Rotation is checked before the old token is presented again, because that second use ends
    // the session and would make the new token fail too.
    const Reply rotated = refresh(old);
    ASSERT_EQ(rotated.status, 200) << rotated.body.toStdString();
    const std::string next = rotated.json()["refresh_token"];
    EXPECT_NE(next, old);
    EXPECT_EQ(rotated.json()["user"]["id"], Ids::cashierA);
    const Reply reused = refresh(old);
    EXPECT_EQ(reused.status, 400);
    EXPECT_EQ(reused.json()["code"], "refresh_token_already_used");
    // reuse ends the session, so the newer token of that session is gone too
    EXPECT_EQ(refresh(next).json()["code"], "refresh_token_not_found");
    // A text that was never a token gets the same code as a token whose session has ended.
    EXPECT_EQ(refresh("nonsense").json()["code"], "refresh_token_not_found");
}

TEST_F(AuthTest, LogoutLocalRevokesOnlyThatSession)
{
    // Two sign-ins of one user open two separate sessions. Logging out with the access token of
    // the first must then make its refresh token fail with 400, while the second session still
    // refreshes with 200.
    const Json a = signIn("admin.b@prueba.test", kPassword).json();
    const Json b = signIn("admin.b@prueba.test", kPassword).json();
    const Reply out = http().send("POST", QStringLiteral("/auth/v1/logout?scope=local"), {},
                                  QString::fromStdString(a["access_token"].get<std::string>()));
    EXPECT_EQ(out.status, 204);
    EXPECT_EQ(refresh(a["refresh_token"]).status, 400);
    EXPECT_EQ(refresh(b["refresh_token"]).status, 200);
}

TEST_F(AuthTest, PasswordChangeRefusesSameAndWeakPasswords)
{
    // Uses an account of its own, so the passwords of the fixture's users, which other tests sign
    // in with, stay unchanged.
    const Reply created = http().post(QStringLiteral("/auth/v1/signup"),
                                      {{"email", "nuevo@prueba.test"}, {"password", "Primera123"}},
                                      {}, {{"X-Supabase-Api-Version", "2024-01-01"}});
    ASSERT_EQ(created.status, 200) << created.body.toStdString();
    const QString token = QString::fromStdString(created.json()["access_token"].get<std::string>());
    struct Case
    {
        const char *password;
        int status;
        const char *code;
    };
    // The rows run in order against one account. The first three are refusals and must leave
    // Primera123 in force; the accepted change comes last. The two weak rows differ in kind:
    // corta1 has six characters including a digit, sinnumerosaqui has fourteen letters and no
    // digit.
    const Case cases[] = {{"Primera123", 422, "same_password"},
                          {"corta1", 422, "weak_password"},
                          {"sinnumerosaqui", 422, "weak_password"},
                          {"Segunda456", 200, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password);
        const Reply r =
            http().send("PUT", QStringLiteral("/auth/v1/user"),
                        QByteArray::fromStdString(Json{{"password", c.password}}.dump()), token,
                        {{"X-Supabase-Api-Version", "2024-01-01"}});
        EXPECT_EQ(r.status, c.status) << r.body.toStdString();
        // An empty code marks the row that succeeds, whose reply has no error code to compare.
        if (*c.code) {
            EXPECT_EQ(r.json()["code"], c.code);
        }
    }
    EXPECT_EQ(signIn("nuevo@prueba.test", "Segunda456").status, 200);
    // The address differs from the registered one in letter case alone, so the refusal shows that
    // addresses are compared without regard to case.
    const Reply again = http().post(QStringLiteral("/auth/v1/signup"),
                                    {{"email", "NUEVO@prueba.test"}, {"password", "Otra123456"}},
                                    {}, {{"X-Supabase-Api-Version", "2024-01-01"}});
    EXPECT_EQ(again.status, 422);
    EXPECT_EQ(again.json()["code"], "user_already_exists");
}

TEST_F(AuthTest, SignUpConfirmedAtOnceMailsNoConfirmation)
{
    // A PKCE challenge is the SHA-256 of the verifier in base64url without padding: 32 bytes
    // become 43 characters, the trailing "=" being dropped.
    const QByteArray challenge =
        QCryptographicHash::hash(QByteArray(64, 'c'), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    struct Case
    {
        const char *email;
        bool pkce;
    };
    for (const Case &c :
         {Case{"directo@prueba.test", false}, Case{"directo.pkce@prueba.test", true}}) {
        SCOPED_TRACE(c.email);
        Json body = {{"email", c.email}, {"password", "Directo12345"}};
        if (c.pkce)
            body["code_challenge"] = challenge.toStdString();
        const Reply signup = http().post(QStringLiteral("/auth/v1/signup"), body);
        ASSERT_EQ(signup.status, 200) << signup.body.toStdString();
        // The default "" turns a missing token into a failed expectation instead of an exception.
        // A session in the sign-up reply and an empty mail body together show that the account was
        // confirmed without a link, with or without a challenge.
        EXPECT_FALSE(signup.json().value("access_token", "").empty());
        EXPECT_TRUE(gateway().lastMailBody(QString::fromLatin1(c.email)).isEmpty());
        EXPECT_EQ(signIn(c.email, "Directo12345").status, 200);
    }
}

TEST_F(AuthTest, PkceSignUpLinkExchangesOnceWithTheVerifier)
{
    const MailedConfirmation confirmation;
    const QByteArray verifier = QByteArray(112, 'a');
    const QByteArray challenge =
        QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const Reply signup = http().post(QStringLiteral("/auth/v1/signup?redirect_to=") +
                                         enc(QStringLiteral("http://localhost:9/cb")),
                                     {{"email", "pkce@prueba.test"},
                                      {"password", "Pkce123456"},
                                      {"code_challenge", challenge.toStdString()},
                                      {"code_challenge_method", "s256"}});
    ASSERT_EQ(signup.status, 200) << signup.body.toStdString();
    const QString mail = gateway().lastMailBody(QStringLiteral("pkce@prueba.test"));
    // Captures the path and query of the link up to the next blank, leaving out the host, because
    // http() takes a path relative to the gateway.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(/auth/v1/verify\\?\\S+)")).match(mail);
    ASSERT_TRUE(m.hasMatch()) << mail.toStdString();
    // The 303 itself is needed, not the page it points to, since the authorization code exists
    // only in the query of the Location header.
    const Reply link = http().get(m.captured(1));
    ASSERT_EQ(link.status, 303);
    const QUrl location(QString::fromUtf8(link.header("location")));
    EXPECT_EQ(location.host(), QStringLiteral("localhost"));
    const QString code = QUrlQuery(location).queryItemValue(QStringLiteral("code"));
    ASSERT_FALSE(code.isEmpty());
    const Headers v2 = {{"X-Supabase-Api-Version", "2024-01-01"}};
    // The wrong verifier goes first on purpose. If the right one came first, it would consume the
    // code and this refusal could not be observed.
    const Reply wrong = http().post(
        QStringLiteral("/auth/v1/token?grant_type=pkce"),
        {{"auth_code", code.toStdString()}, {"code_verifier", std::string(112, 'b')}}, {}, v2);
    EXPECT_EQ(wrong.json()["code"], "bad_code_verifier");
    // a failed exchange uses up the flow state: sign-up again for a fresh code is the client's path
    const Reply after = http().post(
        QStringLiteral("/auth/v1/token?grant_type=pkce"),
        {{"auth_code", code.toStdString()}, {"code_verifier", verifier.toStdString()}}, {}, v2);
    EXPECT_EQ(after.status, 404);
    EXPECT_EQ(after.json()["code"], "flow_state_not_found");
    // The mailed link works once as well: a second visit still redirects, but with otp_expired in
    // the location.
    EXPECT_EQ(http().get(m.captured(1)).header("location").contains("otp_expired"), true);
}

TEST_F(AuthTest, PkceExchangeSucceedsWithTheRightVerifier)
{
    const MailedConfirmation confirmation;
    const QByteArray verifier = QByteArray(64, 'z');
    const QByteArray challenge =
        QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // This sign-up leaves out code_challenge_method, and the SHA-256 challenge must still match
    // its verifier at the exchange.
    ASSERT_EQ(
        http()
            .post(QStringLiteral("/auth/v1/signup"), {{"email", "pkce2@prueba.test"},
                                                      {"password", "Pkce123456"},
                                                      {"code_challenge", challenge.toStdString()}})
            .status,
        200);
    const QString mail = gateway().lastMailBody(QStringLiteral("pkce2@prueba.test"));
    // If the mail held no link, the captured path and the code would be empty, and the test would
    // stop at the status check of the exchange below.
    const QString target =
        QRegularExpression(QStringLiteral("(/auth/v1/verify\\?\\S+)")).match(mail).captured(1);
    const QUrl location(QString::fromUtf8(http().get(target).header("location")));
    const QString code = QUrlQuery(location).queryItemValue(QStringLiteral("code"));
    const Reply ok =
        http().post(QStringLiteral("/auth/v1/token?grant_type=pkce"),
                    {{"auth_code", code.toStdString()}, {"code_verifier", verifier.toStdString()}});
    ASSERT_EQ(ok.status, 200) << ok.body.toStdString();
    EXPECT_EQ(ok.json()["user"]["email"], "pkce2@prueba.test");
}

TEST_F(AuthTest, UserEndpointRefusesMissingAndForgedTokens)
{
    const Headers v2 = {{"X-Supabase-Api-Version", "2024-01-01"}};
    EXPECT_EQ(http()
                  .get(QStringLiteral("/auth/v1/user"), {},
                       {{"X-Supabase-Api-Version", "2024-01-01"}, {"Authorization", QByteArray()}})
                  .status,
              403);
    // The claims name an existing user and an ordinary role; the different signing secret is what
    // the endpoint has to notice.
    const Reply forged = http().get(
        QStringLiteral("/auth/v1/user"),
        signedToken({{"sub", Ids::adminA}, {"role", "authenticated"}, {"exp", 4102444800}},
                    "a-different-secret-of-at-least-thirty-two-bytes"),
        v2);
    EXPECT_EQ(forged.status, 403);
    EXPECT_EQ(forged.json()["code"], "bad_jwt");
}

} // namespace
