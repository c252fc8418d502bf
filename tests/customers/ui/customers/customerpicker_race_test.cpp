// The picker's list follows the latest text, whatever order the backend's answers come in.
#include "core/backend/backend.h"
#include "core/session/businesssession.h"
#include "core/store/localstore.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/frame/noticebar.h"
#include "core/ui/kit/theme/theme.h"
#include "customers/ui/customers/customerlistmodel.h"
#include "customers/ui/customers/customerpickerdialog.h"

#include "fakeclock.h"
#include "scriptedserver.h"
#include "support.h"
#include "widgetdriver.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Customers::Ui;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Core::Json;
using TestSupport::ScriptedReply;
using TestSupport::waitUntil;

namespace {

QByteArray rowsNamed(const char *name)
{
    return Json::array({Json{{"id", name}, {"nombre", name}, {"telefono", nullptr}}})
        .dump()
        .c_str();
}

class PickerAnswers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Core::Ui::installTheme();
        TestSupport::runTask(store.load());
        Backend::BackendOptions options;
        options.auth.autoRefresh = false;
        backend = std::make_unique<Backend::BackendClient>(
            Backend::BackendSettings{server.url(), u"anon-key"_s}, store, clock, nullptr, options);
        frame.resize(900, 700);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        frame.activateWindow();
        page = new QWidget;
        frame.navigator()->setHome(page);
    }

    // Opens the picker over the page and waits for its first search.
    void openPicker()
    {
        auto session = std::make_shared<Core::BusinessSession>(
            Json{{"tenant_id", "t1"}, {"nombre", "Tienda"}, {"rol", "cajero"}}, u"b1"_s,
            std::nullopt);
        pickCustomer(page, Customers::CustomerBackend(*backend), session);
        ASSERT_TRUE(waitUntil([&] { return picker() && picker()->finishedSearches() == 1; }));
    }

    void TearDown() override
    {
        frame.navigator()->popToFirst();
        TestSupport::settle();
        server.close();
        if (backend->requestsInFlight() > 0) {
            EXPECT_TRUE(waitUntil([&] { return backend->requestsInFlight() == 0; }));
        }
        TestSupport::settle();
    }

    CustomerPickerDialog *picker() { return frame.findChild<CustomerPickerDialog *>(); }
    QStringList names()
    {
        QStringList shown;
        for (int i = 0; i < picker()->found().rowCount(); ++i)
            shown << picker()->found().index(i, 0).data().toString();
        return shown;
    }

    QTemporaryDir dir;
    TestSupport::ScriptedServer server;
    Core::LocalStore store{dir.filePath(u"store.json"_s)};
    TestSupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<Backend::BackendClient> backend;
    Core::Ui::MainFrame frame;
    QWidget *page = nullptr;
    TestSupport::WidgetDriver driver{&frame};
};

// Searches are not cancelled: the answer for "ab" is held back until after the one for "abc" came.
// Shown last, it would replace the list of the text the user actually has in the field.
TEST_F(PickerAnswers, ASlowAnswerForAnOlderTextDoesNotReplaceTheLatest)
{
    server.setHandler([](const TestSupport::RecordedRequest &request) {
        const QString search = request.queryValue(u"or"_s);
        if (search.contains(u"*abc*"_s))
            return ScriptedReply::json(200, rowsNamed("Para abc"));
        if (search.contains(u"*ab*"_s)) {
            ScriptedReply slow = ScriptedReply::json(200, rowsNamed("Para ab"));
            slow.delay = 400ms;
            return slow;
        }
        return ScriptedReply::json(200, rowsNamed("Para todos"));
    });
    openPicker();
    EXPECT_EQ(names(), QStringList{u"Para todos"_s});

    driver.type(u"customerSearch"_s, u"ab"_s);
    ASSERT_TRUE(
        waitUntil([&] { return picker()->finishedSearches() == 2; })); // "a" answered at once
    driver.typeMore(u"customerSearch"_s, u"c"_s);
    ASSERT_TRUE(waitUntil([&] { return picker()->finishedSearches() == 4; }));
    EXPECT_EQ(names(), QStringList{u"Para abc"_s});
}

TEST_F(PickerAnswers, AFailedSearchKeepsTheListAndSaysNothing)
{
    server.setHandler([](const TestSupport::RecordedRequest &request) {
        if (request.queryValue(u"or"_s).contains(u"*x*"_s))
            return ScriptedReply::json(400,
                                       R"({"code":"42703","message":"column does not exist"})");
        return ScriptedReply::json(200, rowsNamed("Rosa"));
    });
    openPicker();
    driver.type(u"customerSearch"_s, u"x"_s);
    ASSERT_TRUE(waitUntil([&] { return picker()->finishedSearches() == 2; }));
    EXPECT_EQ(names(), QStringList{u"Rosa"_s});
    EXPECT_FALSE(frame.notices()->isShowing());
}

// The picker's content lives on for a moment after it closed; a second pick from it (a double tap)
// must not close whatever dialog lay under the picker, such as the one that opened it.
TEST_F(PickerAnswers, ARepeatedPickClosesOnlyThePicker)
{
    server.setHandler([](const TestSupport::RecordedRequest &) {
        return ScriptedReply::json(200, rowsNamed("Rosa"));
    });
    auto *under = new QWidget;
    under->setObjectName(u"dialogUnder"_s);
    Core::Ui::showDialog(page, under);
    openPicker();
    CustomerPickerDialog *shown = picker();
    const Json rosa = shown->found().shownRow(0);
    shown->choose(rosa);
    shown->choose(rosa);
    TestSupport::settle();
    EXPECT_EQ(frame.dialogs()->count(), 1);
    EXPECT_TRUE(driver.isShown(u"dialogUnder"_s));
}

} // namespace
