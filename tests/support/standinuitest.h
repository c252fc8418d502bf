#pragma once

#include "core/backend/backend.h"
#include "core/session/businesssession.h"
#include "core/store/localstore.h"
#include "core/ui/kit/frame/noticebar.h"

#include "fakeclock.h"
#include "standinworld.h"
#include "support.h"
#include "testdatabase.h"
#include "uitest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace TestSupport {

// A shown main frame and a device of the stand-in on its own database, ready to sign in to the demo
// business (the test links the stand-in's library).
class StandInUiTest : public UiTest
{
protected:
    void SetUp() override
    {
        REQUIRE_DATABASE();
        UiTest::SetUp();
        server = std::make_unique<StandInServer>();
        device = std::make_unique<StandInDevice>(*server, clock);
        db = &server->db();
        gateway = &server->gateway();
        store = device->store.get();
        backend = device->backend.get();
    }

    // The screens go first; then the stand-in, so requests still open fail at once and their
    // callers end while the client still exists.
    void TearDown() override
    {
        UiTest::TearDown();
        if (server)
            server->stop();
        device.reset();
    }

    // Signs in as the demo business's master account, or as a new member of it with `role`, and
    // makes the business session (at `registerId` when given).
    void signInAs(const char *role, std::optional<QString> registerId = std::nullopt)
    {
        session = device->signInAs(*server, role, std::move(registerId));
        ASSERT_TRUE(session);
    }

    QString notice() const
    {
        return frame->notices()->isShowing() ? frame->notices()->text() : QString();
    }

    std::unique_ptr<StandInServer> server;
    FakeClock clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<StandInDevice> device;
    TestDatabase *db = nullptr;
    StandIn::Gateway *gateway = nullptr;
    Core::LocalStore *store = nullptr;
    Backend::BackendClient *backend = nullptr;
    Core::SharedBusinessSession session;
};

} // namespace TestSupport
