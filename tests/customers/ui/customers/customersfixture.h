#pragma once

#include "core/backend/backend.h"
#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "core/store/localstore.h"
#include "core/ui/kit/frame/noticebar.h"

#include "dialoganswers.h"
#include "fakeclock.h"
#include "standinuitest.h"
#include "support.h"
#include "testdatabase.h"

#include "gateway/gateway.h"

#include <QListView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace CustomersTests {

using namespace std::chrono_literals;

using TestSupport::kDemoBranch;
using TestSupport::kDemoRegister;
using TestSupport::kDemoTenant;
inline const char *const kRosa = "d0000000-0000-4000-8000-000000000301";  // limit 1000
inline const char *const kJorge = "d0000000-0000-4000-8000-000000000302"; // limit 0

// The names a customer list shows, in order.
inline QStringList shownNames(const QAbstractItemModel &model)
{
    QStringList names;
    for (int i = 0; i < model.rowCount(); ++i)
        names << model.index(i, 0).data().toString();
    return names;
}

// Clicks the line `row` of a list view as a user would.
inline void clickLine(QListView *list, int row)
{
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// A shown main frame and a client of the stand-in's demo business, on its own database.
class CustomersStandIn : public TestSupport::StandInUiTest
{
protected:
    // Signs in as the demo business's master account, or as a new member of it with `role`, at
    // the demo register.
    void signInAs(const char *role)
    {
        StandInUiTest::signInAs(role, QString::fromLatin1(kDemoRegister));
    }

    // Shows `page` as the navigator's home.
    template <typename T>
    T *show(T *page)
    {
        navigator()->setHome(page);
        TestSupport::settle();
        return page;
    }

    std::string balanceOf(const char *id) const
    {
        return db->scalar(std::string("SELECT saldo_credito FROM clientes WHERE id = '") + id +
                          "'");
    }
};

} // namespace CustomersTests
