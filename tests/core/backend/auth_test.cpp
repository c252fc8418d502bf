/*
 * Runs the auth client against a scripted server, a local store and a clock the tests move by
 * hand, and checks sign-in, refresh, sign-out, restoring and sign-up. Replies are queued before
 * the call that uses them and are handed out in that order. Most tests start from a session
 * written to the store and restored, then compare three things that must agree: the requests sent,
 * the session kept in memory and in the store, and the events announced.
 */
#include "core/errors/failures.h"
#include "core/store/localstore.h"

#include "clientfixture.h"

#include <gtest/gtest.h>

using namespace Backend;
using namespace BackendTests;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TestSupport::runTask;
using TestSupport::ScriptedReply;

namespace {

// The body of a token answer. The user is the same each time, so tests tell sessions apart by
// their tokens.
QByteArray sessionBody(const char *access, const char *refresh, int expiresIn = 3600)
{
    Core::Json body = {{"access_token", access},
                       {"token_type", "bearer"},
                       {"expires_in", expiresIn},
                       {"refresh_token", refresh},
                       {"user",
                        {{"id", "u-1"},
                         {"email", "demo@vendalia.local"},
                         {"user_metadata", {{"nombre", "Ana"}}}}}};
    return QByteArray::fromStdString(body.dump());
}

// Collects the announced changes from its creation on. Tests that restore a session as mere
// preparation create it after the restore, so the InitialSession event is not among the results.
struct Recorder
{
    explicit Recorder(AuthClient &auth)
    {
        // The lambda keeps this recorder's address while the connection lasts as long as auth, so
        // the recorder must stay in place for as long as changes can be announced. The tests
        // declare it after the fixture and keep it to the end of the scope.
        QObject::connect(&auth, &AuthClient::changed, &auth,
                         [this](const AuthChange &c) { changes.push_back(c); });
    }
    std::vector<AuthEvent> events() const
    {
        std::vector<AuthEvent> out;
        for (const auto &c : changes)
            out.push_back(c.event);
        return out;
    }
    std::vector<AuthChange> changes;
};

// A stored session that expires `inSeconds` after the fixture's "now".
void storeSession(ClientFixture &f, const char *access, const char *refresh, qint64 inSeconds)
{
    Core::Json s = Core::Json::parse(sessionBody(access, refresh).toStdString());
    // An absolute time in whole seconds, from the fixture's clock and not the system's. A negative
    // value gives a session that has already expired: -60 means a minute ago.
    s["expires_at"] = f.clock.nowMs() / 1000 + inSeconds;
    runTask(f.store.setText(f.sessionKey(), Core::dumpJson(s)));
}

// Empty when nothing is stored under the key; tests that dereference it directly count on a stored
// session.
std::optional<Core::Json> storedSession(ClientFixture &f)
{
    const auto text = f.store.getText(f.sessionKey());
    return text ? Core::parseJson(*text) : std::nullopt;
}

TEST(AuthSignIn, KeepsTheSessionUnderTheProjectKeyAndUsesItsToken)
{
    ClientFixture f;
    Recorder rec(f.backend->auth());
    f.server.enqueue(ScriptedReply::json(200, sessionBody("access-1", "refresh-1")));
    // The spaces around the address are deliberate: the body below must carry it trimmed.
    const AuthSession s = runTask(
        f.backend->auth().signInWithPassword(u" demo@vendalia.local "_s, u"Demo12345678"_s));

    const auto &req = f.server.requests()[0];
    EXPECT_EQ(req.target, "/auth/v1/token?grant_type=password");
    EXPECT_EQ(req.body, R"({"email":"demo@vendalia.local","password":"Demo12345678"})");
    // Nobody is signed in yet, so the project's public key stands in for the user's token.
    EXPECT_EQ(req.header("authorization"), "Bearer anon-key");
    EXPECT_EQ(f.sessionKey(), u"sb-127-auth-token"_s);
    const auto stored = storedSession(f);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["refresh_token"], "refresh-1");
    // The answer gives only a duration, 3600 seconds; the client adds its own current time to get
    // the stored moment of expiry.
    EXPECT_EQ((*stored)["expires_at"].get<qint64>(), f.clock.nowMs() / 1000 + 3600);
    EXPECT_EQ(s.user.nombre(), u"Ana"_s);
    ASSERT_TRUE(f.backend->auth().currentUser());
    EXPECT_EQ(f.backend->auth().currentUser()->id, u"u-1"_s);
    EXPECT_EQ(f.backend->auth().currentUser()->email, u"demo@vendalia.local"_s);
    EXPECT_EQ(rec.events(), std::vector<AuthEvent>{AuthEvent::SignedIn});

    // Every request carries the token, not just the first (handing it out must not use it up).
    for (int i = 1; i <= 2; ++i) {
        // The count starts at 1 because request 0 was the sign-in.
        f.server.enqueue(ScriptedReply::json(200, "[]"));
        runTask(f.backend->run(Query(u"negocios"_s)));
        EXPECT_EQ(f.server.requests()[i].header("authorization"), "Bearer access-1");
        // The project key stays in its own header even when the user's token fills the
        // authorization one.
        EXPECT_EQ(f.server.requests()[i].header("apikey"), "anon-key");
    }
}

// A refusal carries the service's code; for an unreachable service the expected code is empty.
struct RefusalCase
{
    const char *name;
    ScriptedReply reply;
    const char *code;
    bool unreachable;
};

TEST(AuthSignIn, FailsWithARefusalOrTheUnreachableVariantAndKeepsNothing)
{
    const RefusalCase cases[] = {
        {"wrong password",
         ScriptedReply::json(
             400, R"({"code":"invalid_credentials","message":"Invalid login credentials"})"),
         "invalid_credentials", false},
        {"service answers 503", {503, {}, "upstream down"}, "", true},
        {"connection broken", {200, {}, {}, {}, true}, "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so no session, event or request is carried over.
        ClientFixture f;
        Recorder rec(f.backend->auth());
        f.server.enqueue(c.reply);
        try {
            runTask(f.backend->auth().signInWithPassword(u"a@b.mx"_s, u"x"_s));
            // Reached only if the sign-in did not throw, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "no failure";
        } catch (const Core::AuthError &e) {
            EXPECT_EQ(e.code(), QString::fromUtf8(c.code));
            EXPECT_EQ(e.unreachable(), c.unreachable);
        }
        EXPECT_FALSE(f.store.contains(f.sessionKey()));
        EXPECT_FALSE(f.backend->auth().session());
        EXPECT_TRUE(rec.changes.empty());
    }
}

// Two callers asking for a refresh at once must cause one request: the second use of a rotated
// refresh token would be refused and sign the user out.
TEST(AuthRefresh, OneAtATimeAndTheRotatedTokenIsKeptBeforeUse)
{
    ClientFixture f;
    storeSession(f, "old-access", "old-refresh", 3600);
    runTask(f.backend->auth().restoreSession());
    Recorder rec(f.backend->auth());
    // The delay of 100 ms keeps the first refresh under way while the second caller asks. Only one
    // reply is queued, since there must be only one request.
    f.server.enqueue({200,
                      {{"Content-Type", "application/json"}},
                      sessionBody("new-access", "new-refresh"),
                      100ms});

    // Both tasks start running when they are called, before either is awaited, so the two
    // refreshes really overlap.
    auto first = f.backend->auth().refreshSession();
    auto second = f.backend->auth().refreshSession();
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_TRUE(runTask(std::move(second)));

    ASSERT_EQ(f.server.requests().size(), 1u);
    EXPECT_EQ(f.server.requests()[0].target, "/auth/v1/token?grant_type=refresh_token");
    EXPECT_EQ(f.server.requests()[0].body, R"({"refresh_token":"old-refresh"})");
    EXPECT_EQ((*storedSession(f))["refresh_token"], "new-refresh");
    EXPECT_EQ(f.backend->auth().session()->accessToken, u"new-access"_s);
    // Both callers get true, yet the change is announced once.
    EXPECT_EQ(rec.events(), std::vector<AuthEvent>{AuthEvent::TokenRefreshed});
}

TEST(AuthRefresh, NoAnswerKeepsTheSessionARefusalEndsIt)
{
    {
        SCOPED_TRACE("unreachable");
        ClientFixture f;
        storeSession(f, "a", "r", 3600);
        runTask(f.backend->auth().restoreSession());
        Recorder rec(f.backend->auth());
        f.server.enqueue({503, {}, {}});
        // A 503 says nothing about the token, so the call reports failure and leaves the session
        // for a later try.
        EXPECT_FALSE(runTask(f.backend->auth().refreshSession()));
        ASSERT_TRUE(f.backend->auth().session());
        EXPECT_TRUE(f.store.contains(f.sessionKey()));
        EXPECT_TRUE(rec.changes.empty());
    }
    {
        SCOPED_TRACE("refused");
        ClientFixture f;
        storeSession(f, "a", "r", 3600);
        runTask(f.backend->auth().restoreSession());
        Recorder rec(f.backend->auth());
        f.server.enqueue(ScriptedReply::json(
            400,
            R"({"code":"refresh_token_already_used","message":"Invalid Refresh Token: Already Used"})"));
        EXPECT_FALSE(runTask(f.backend->auth().refreshSession()));
        EXPECT_FALSE(f.backend->auth().session());
        EXPECT_FALSE(f.store.contains(f.sessionKey()));
        ASSERT_EQ(rec.events(), std::vector<AuthEvent>{AuthEvent::SignedOut});
        // Separates a session ended by the service from one the user ended; the sign-out test
        // expects true here.
        EXPECT_FALSE(rec.changes[0].signedOutByUser);
    }
}

// A request made when the token is about to expire refreshes first and goes out with the new token.
TEST(AuthRefresh, ADueTokenIsRefreshedBeforeARequest)
{
    ClientFixture f;
    storeSession(f, "a", "r", 3600);
    runTask(f.backend->auth().restoreSession());
    // Leaves 30 seconds of the 3600: the token is still valid, but close enough to its end to
    // count as due.
    f.clock.advance(std::chrono::seconds(3600 - 30));
    // The order matters: the refresh goes out first and takes this reply, and the query gets the
    // empty list.
    f.server.enqueue(ScriptedReply::json(200, sessionBody("fresh", "r2")));
    f.server.enqueue(ScriptedReply::json(200, "[]"));
    runTask(f.backend->run(Query(u"ventas"_s)));
    ASSERT_EQ(f.server.requests().size(), 2u);
    EXPECT_EQ(f.server.requests()[0].path, "/auth/v1/token");
    EXPECT_EQ(f.server.requests()[1].header("authorization"), "Bearer fresh");
}

// The gateway may still find the token expired (clock skew): refresh once and ask once more.
TEST(AuthRefresh, AnExpiredJwtAnswerIsRetriedOnceWithANewToken)
{
    ClientFixture f;
    // By the local clock this token has an hour left, so the first request goes out with it and
    // only the server's answer reveals that it is refused.
    storeSession(f, "stale", "r", 3600);
    runTask(f.backend->auth().restoreSession());
    f.server.enqueue(ScriptedReply::json(
        401, R"({"code":"PGRST303","message":"JWT expired","details":null,"hint":null})"));
    f.server.enqueue(ScriptedReply::json(200, sessionBody("fresh", "r2")));
    f.server.enqueue(ScriptedReply::json(200, R"([{"id":1}])"));
    // The caller sees just the final row, not the refusal in between. Three requests in all: the
    // query, the refresh and the query again.
    EXPECT_EQ(runTask(f.backend->run(Query(u"ventas"_s))).size(), 1u);
    ASSERT_EQ(f.server.requests().size(), 3u);
    EXPECT_EQ(f.server.requests()[2].header("authorization"), "Bearer fresh");
}

TEST(AuthSignOut, DropsTheLocalSessionEvenWithoutTheService)
{
    // Accepted, unavailable, connection broken and refused: the outcome on this side must be the
    // same for all four.
    const ScriptedReply replies[] = {{204, {}, {}},
                                     {503, {}, {}},
                                     {200, {}, {}, {}, true},
                                     ScriptedReply::json(403, R"({"code":"session_not_found"})")};
    for (const auto &reply : replies) {
        SCOPED_TRACE(reply.status);
        ClientFixture f;
        storeSession(f, "a", "r", 3600);
        // A verifier left over from a sign-up; signing out must remove it together with the
        // session.
        runTask(f.store.setText(QString::fromLatin1(kCodeVerifierKey), u"v"_s));
        runTask(f.backend->auth().restoreSession());
        Recorder rec(f.backend->auth());
        f.server.enqueue(reply);
        runTask(f.backend->auth().signOut());
        EXPECT_EQ(f.server.requests()[0].target, "/auth/v1/logout?scope=local");
        // The token is still sent with the logout, although the session is gone by the time the
        // call ends.
        EXPECT_EQ(f.server.requests()[0].header("authorization"), "Bearer a");
        EXPECT_FALSE(f.backend->auth().session());
        EXPECT_FALSE(f.store.contains(f.sessionKey()));
        EXPECT_FALSE(f.store.contains(QString::fromLatin1(kCodeVerifierKey)));
        ASSERT_EQ(rec.events(), std::vector<AuthEvent>{AuthEvent::SignedOut});
        EXPECT_TRUE(rec.changes[0].signedOutByUser);
    }
}

// The access token is compared only when the session is kept, so it is left empty for the refused
// case.
struct RestoreCase
{
    const char *name;
    qint64 expiresIn;                   // of the stored session
    std::optional<ScriptedReply> reply; // to the refresh, when one is due
    bool keptSession;
    const char *access;
};

// A start without network must not sign the user out; only a refusal of the refresh does.
TEST(AuthRestore, RestoresOfflineAndDropsOnlyARefusedSession)
{
    const RestoreCase cases[] = {
        {"valid, no request", 3600, std::nullopt, true, "a"},
        {"expired, offline", -60, ScriptedReply{200, {}, {}, {}, true}, true, "a"},
        {"expired, auth 503", -60, ScriptedReply{503, {}, {}}, true, "a"},
        {"expired, refreshed", -60, ScriptedReply::json(200, sessionBody("b", "r2")), true, "b"},
        {"expired, refused", -60,
         ScriptedReply::json(
             400,
             R"({"code":"refresh_token_not_found","message":"Invalid Refresh Token: Refresh Token Not Found"})"),
         false, ""},
        // A network that accepts the connection and never answers: the start goes on, signed in,
        // offline.
        {"expired, never answered", -60, ScriptedReply{200, {}, {}, std::chrono::hours(1)}, true,
         "a"},
    };
    Backend::BackendOptions options = ClientFixture::quietOptions();
    // Short, so the case that never answers ends once the fixture's clock has moved this far.
    options.auth.refreshLimit = 300ms;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClientFixture f(options);
        storeSession(f, "a", "r", c.expiresIn);
        if (c.reply)
            f.server.enqueue(*c.reply);
        Recorder rec(f.backend->auth());
        // Started without being awaited, because the unanswered case needs the clock moved while
        // the restore is pending.
        auto restoring = f.backend->restoreSession();
        if (c.reply && c.reply->delay > 0ms) {
            // The clock may move only after the request has arrived, when the refresh is under
            // way; moved earlier, the step could fall before the limit starts to count.
            ASSERT_TRUE(TestSupport::waitUntil([&] { return !f.server.requests().empty(); }));
            f.clock.advance(300ms); // the refresh's limit
        }
        runTask(std::move(restoring));
        EXPECT_EQ(f.server.requests().empty(),
                  !c.reply); // the network stack may retry a broken one
        // One InitialSession in every case, even for the refused session: at the start that event
        // just comes without a session, and no SignedOut is sent.
        ASSERT_EQ(rec.events(), std::vector<AuthEvent>{AuthEvent::InitialSession});
        EXPECT_EQ(rec.changes[0].session.has_value(), c.keptSession);
        EXPECT_EQ(f.store.contains(f.sessionKey()), c.keptSession);
        if (c.keptSession) {
            // Offline the expired token "a" is still the current one; only the successful refresh
            // replaces it with "b".
            EXPECT_EQ(f.backend->auth().session()->accessToken, QString::fromUtf8(c.access));
        }
    }
}

TEST(AuthRestore, AnUnreadableStoredSessionStartsSignedOut)
{
    // Broken JSON, an object that lacks the other fields, and valid JSON of the wrong kind. Each
    // must end like an empty store, with the unusable text removed and no exception.
    for (const char *stored : {"{not json", R"({"access_token":"a"})", "[]"}) {
        SCOPED_TRACE(stored);
        ClientFixture f;
        runTask(f.store.setText(f.sessionKey(), QString::fromUtf8(stored)));
        Recorder rec(f.backend->auth());
        runTask(f.backend->restoreSession());
        EXPECT_FALSE(f.backend->auth().session());
        EXPECT_FALSE(f.store.contains(f.sessionKey()));
        EXPECT_EQ(rec.events(), std::vector<AuthEvent>{AuthEvent::InitialSession});
    }
}

TEST(AuthSignUp, SendsThePkceChallengeOfTheStoredVerifier)
{
    ClientFixture f;
    // The answer is a bare user without tokens, so the result has a user but no session.
    f.server.enqueue(ScriptedReply::json(
        200, R"({"id":"u-9","email":"n@b.mx","user_metadata":{"nombre":"Nora"}})"));
    const SignUpResult r = runTask(
        f.backend->auth().signUp(u"n@b.mx"_s, u"Secreta12345"_s, Core::Json{{"nombre", "Nora"}}));
    EXPECT_FALSE(r.session);
    ASSERT_TRUE(r.user);
    EXPECT_EQ(r.user->nombre(), u"Nora"_s);
    const auto verifier = f.store.getText(QString::fromLatin1(kCodeVerifierKey));
    ASSERT_TRUE(verifier);
    // Within the 43 to 128 characters that RFC 7636 allows for a verifier.
    EXPECT_EQ(verifier->size(), 112);
    const Core::Json body = Core::Json::parse(f.server.requests()[0].body.toStdString());
    EXPECT_EQ(f.server.requests()[0].path, "/auth/v1/signup");
    // Computed again from the stored verifier: the two must match, or the code could not be
    // exchanged later.
    EXPECT_EQ(body["code_challenge"], detail::codeChallenge(*verifier).toStdString());
    EXPECT_EQ(body["code_challenge_method"], "s256");
    EXPECT_EQ(body["data"]["nombre"], "Nora");
    // RFC 7636 appendix B
    EXPECT_EQ(detail::codeChallenge(u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_s),
              u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s);
}

TEST(AuthOtherCalls, TokenHashPasswordChangeAndTheirEvents)
{
    ClientFixture f;
    Recorder rec(f.backend->auth());
    f.server.enqueue(ScriptedReply::json(200, sessionBody("a", "r")));
    // The answer to this call is a full session, so it counts as a sign-in and its token "a" goes
    // out with the password change below.
    runTask(f.backend->auth().verifyTokenHash(u"hash-123"_s));
    EXPECT_EQ(f.server.requests()[0].path, "/auth/v1/verify");
    EXPECT_EQ(f.server.requests()[0].body, R"({"type":"magiclink","token_hash":"hash-123"})");

    f.server.enqueue(ScriptedReply::json(
        200, R"({"id":"u-1","email":"demo@vendalia.local","user_metadata":{"nombre":"Ana M."}})"));
    const AuthUser user = runTask(f.backend->auth().updatePassword(u"Nueva123456"_s));
    EXPECT_EQ(f.server.requests()[1].method, "PUT");
    EXPECT_EQ(f.server.requests()[1].path, "/auth/v1/user");
    EXPECT_EQ(f.server.requests()[1].header("authorization"), "Bearer a");
    EXPECT_EQ(user.nombre(), u"Ana M."_s);
    // The user returned by the change is written into the stored session too, so the new name
    // survives a restart.
    EXPECT_EQ((*storedSession(f))["user"]["user_metadata"]["nombre"], "Ana M.");

    f.server.enqueue(ScriptedReply::json(
        422,
        R"({"code":"same_password","message":"New password should be different from the old password."})"));
    try {
        runTask(f.backend->auth().updatePassword(u"Nueva123456"_s));
        ADD_FAILURE() << "no failure";
    } catch (const Core::AuthError &e) {
        EXPECT_EQ(e.code(), u"same_password"_s);
        EXPECT_EQ(e.httpStatus(), 422);
    }
    // The refused second change throws and announces nothing, so there is a single UserUpdated.
    EXPECT_EQ(rec.events(), (std::vector<AuthEvent>{AuthEvent::SignedIn, AuthEvent::UserUpdated}));
}

} // namespace
