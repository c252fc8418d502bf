#include "core/async/withtimeout.h"
#include "core/backend/backend.h"
#include "core/store/localstore.h"

#include "fakeclock.h"
#include "support.h"

#include <QCoroSignal>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Backend;
using namespace Qt::StringLiterals;
using TestSupport::runTask;

namespace {

// A transport whose answers the test hands out one by one, so two calls can be finished in a chosen
// order.
class HeldTransport final : public Transport
{
public:
    struct Held
    {
        HttpRequest request;
        HttpResponse response;
        Backend::detail::TimeoutLatch gate; // fired to let the answer through
    };

    QCoro::Task<HttpResponse> send(HttpRequest request) override
    {
        auto held = std::make_shared<Held>();
        held->request = std::move(request);
        m_held.push_back(held);
        co_await qCoro(&held->gate, &Backend::detail::TimeoutLatch::fired);
        co_return HttpResponse(held->response);
    }

    size_t count() const { return m_held.size(); }
    const HttpRequest &request(size_t i) const { return m_held[i]->request; }
    void answer(size_t i, int status, QByteArray body)
    {
        m_held[i]->response.status = status;
        m_held[i]->response.body = std::move(body);
        m_held[i]->gate.fire();
    }

private:
    std::vector<std::shared_ptr<Held>> m_held;
};

QByteArray session(const char *access, const char *refresh)
{
    return QByteArray::fromStdString(Core::Json{{"access_token", access},
                                                {"token_type", "bearer"},
                                                {"expires_in", 3600},
                                                {"refresh_token", refresh},
                                                {"user", {{"id", "u-1"}, {"email", "a@b.mx"}}}}
                                         .dump());
}

// Sign-out finishes while a refresh answered just before is still saving its rotated session: the
// refresh must not bring the ended session back, and sign-out must still be announced.
TEST(AuthSignOut, ARefreshAnsweredDuringSignOutDoesNotReviveTheSession)
{
    QTemporaryDir dir;
    Core::LocalStore store(dir.filePath(u"store.json"_s));
    runTask(store.load());
    TestSupport::FakeClock clock;
    auto owned = std::make_unique<HeldTransport>();
    HeldTransport &transport = *owned;
    BackendSettings settings;
    settings.endpoint = QUrl(u"http://127.0.0.1:9"_s);
    settings.apiKey = u"anon-key"_s;
    BackendOptions options;
    options.auth.autoRefresh = false;
    BackendClient backend(settings, store, clock, std::move(owned), options);
    AuthClient &auth = backend.auth();

    auto signIn = auth.signInWithPassword(u"a@b.mx"_s, u"secreto123"_s);
    transport.answer(0, 200, session("at-1", "rt-1"));
    runTask(std::move(signIn));

    std::vector<AuthEvent> events;
    QObject::connect(&auth, &AuthClient::changed, &auth,
                     [&events](const AuthChange &c) { events.push_back(c.event); });

    auto refresh = auth.refreshSession();
    auto signOut = auth.signOut();
    ASSERT_EQ(transport.count(), 3u);
    EXPECT_TRUE(transport.request(1).url.toString().contains(u"grant_type=refresh_token"_s));
    EXPECT_TRUE(transport.request(2).url.toString().contains(u"/logout"_s));
    transport.answer(
        1, 200, session("at-2", "rt-2")); // the refresh now waits for its session to be written
    transport.answer(2, 204, {});
    runTask(std::move(signOut));
    runTask(std::move(refresh));

    EXPECT_FALSE(auth.session());
    EXPECT_FALSE(store.getText(settings.sessionStoreKey()));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), AuthEvent::SignedOut);
}

} // namespace
