#include "core/backend/auth.h"
#include "core/backend/settings.h"
#include "core/backend/signinlink.h"

#include "clientfixture.h"

#include <gtest/gtest.h>

using namespace Backend;
using namespace BackendTests;
using namespace Qt::StringLiterals;
using TestSupport::runTask;
using TestSupport::ScriptedReply;

namespace {

QByteArray sessionBody()
{
    Core::Json body = {{"access_token", "access-1"},
                       {"token_type", "bearer"},
                       {"expires_in", 3600},
                       {"refresh_token", "refresh-1"},
                       {"user", {{"id", "u-1"}, {"email", "demo@vendalia.local"}}}};
    return QByteArray::fromStdString(body.dump());
}

} // namespace

TEST(SignInLink, TakesOnlyCallbacksOfTheProgramsOwnScheme)
{
    struct Case
    {
        const char *link;
        SignInLink::Kind kind;
        const char *value;
        const char *type;
    };
    const Case cases[] = {
        {"vendalia://login-callback?code=c0d3", SignInLink::Kind::Code, "c0d3", ""},
        {"VENDALIA://login-callback?code=c0d3", SignInLink::Kind::Code, "c0d3", ""},
        {"vendalia://login-callback?token_hash=h%2B1&type=signup", SignInLink::Kind::TokenHash,
         "h+1", "signup"},
        {"vendalia://login-callback?token_hash=h1", SignInLink::Kind::TokenHash, "h1", "magiclink"},
        {"vendalia://login-callback#code=c0d3", SignInLink::Kind::Code, "c0d3", ""},
        {"vendalia://login-callback?error=access_denied&error_description=expirado",
         SignInLink::Kind::None, "", ""},
        {"vendalia://abrir?admin=1", SignInLink::Kind::None, "", ""},
        {"otra://login-callback?code=c0d3", SignInLink::Kind::None, "", ""},
        {"https://vendalia.example/login-callback?code=c0d3", SignInLink::Kind::None, "", ""},
        {"vendaliax://login-callback?code=c0d3", SignInLink::Kind::None, "", ""},
        {"no es un enlace", SignInLink::Kind::None, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        const SignInLink link = SignInLink::parse(QString::fromUtf8(c.link));
        EXPECT_EQ(link.kind, c.kind);
        const QString value = link.kind == SignInLink::Kind::Code ? link.code : link.tokenHash;
        EXPECT_EQ(value, QString::fromUtf8(c.value));
        EXPECT_EQ(link.type, QString::fromUtf8(c.type));
    }
}

// The link reaches the authentication service as the sign-in it stands for.
TEST(SignInLink, ACodeIsExchangedAndATokenHashVerified)
{
    {
        ClientFixture f;
        runTask(f.store.setText(QString::fromLatin1(kCodeVerifierKey), u"verificador/PKCE"_s));
        f.server.enqueue(ScriptedReply::json(200, sessionBody()));
        EXPECT_TRUE(
            runTask(SignInLink::take(f.backend->auth(), u"vendalia://login-callback?code=c0d3"_s)));
        ASSERT_EQ(f.server.requests().size(), 1u);
        EXPECT_EQ(f.server.requests()[0].target, "/auth/v1/token?grant_type=pkce");
        EXPECT_EQ(f.server.requests()[0].body,
                  R"({"auth_code":"c0d3","code_verifier":"verificador"})");
        EXPECT_TRUE(f.backend->auth().session().has_value());
    }
    {
        ClientFixture f;
        f.server.enqueue(ScriptedReply::json(200, sessionBody()));
        EXPECT_TRUE(runTask(SignInLink::take(
            f.backend->auth(), u"vendalia://login-callback?token_hash=h1&type=signup"_s)));
        ASSERT_EQ(f.server.requests().size(), 1u);
        EXPECT_EQ(f.server.requests()[0].target, "/auth/v1/verify");
        EXPECT_EQ(f.server.requests()[0].body, R"({"type":"signup","token_hash":"h1"})");
    }
}

TEST(SignInLink, ARefusedOrForeignLinkBringsNoSession)
{
    ClientFixture f;
    f.server.enqueue(ScriptedReply::json(
        403, R"({"code":403,"error_code":"otp_expired","msg":"Token has expired or is invalid"})"));
    EXPECT_FALSE(runTask(
        SignInLink::take(f.backend->auth(), u"vendalia://login-callback?token_hash=viejo"_s)));
    EXPECT_FALSE(f.backend->auth().session().has_value());
    EXPECT_FALSE(
        runTask(SignInLink::take(f.backend->auth(), u"otra://login-callback?token_hash=h1"_s)));
    EXPECT_EQ(f.server.requests().size(), 1u);
}
