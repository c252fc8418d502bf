// Which editor controls a quotation shows, by role and by the quotation's state.
#include "customers/quotations/quotationcontrols.h"

#include <gtest/gtest.h>

using namespace Customers;
using namespace Qt::StringLiterals;
using Core::Json;

namespace {

// A fixed noon in UTC, passed to quotationControls in place of the real clock, so the stored rows
// stay valid or expired whatever day the tests run: 19 June lies ahead of it, 1 June behind.
const QDateTime kNow(QDate(2025, 6, 2), QTime(12, 0), Qt::UTC);

enum class State { NewLoading, NewReady, NewSaving, Valid, Expired, Charged, LoadFailed };

// The New states leave both the id and the stored row unset. LoadFailed sets the id alone, which
// is how a form looks when its quotation is known but its row never arrived.
QuotationForm formIn(State state)
{
    QuotationForm form;
    form.loading = state == State::NewLoading;
    form.saving = state == State::NewSaving;
    const auto stored = [&](const char *expires, const char *charged) {
        form.quotationId = u"q1"_s;
        Json row = {{"id", "q1"},
                    {"folio", 12},
                    {"vence_en", expires},
                    {"creado_en", "2025-05-20T10:00:00Z"}};
        row["cobrada_en"] = charged ? Json(charged) : Json(nullptr);
        form.storedRow = row;
    };
    if (state == State::Valid)
        stored("2025-06-19T06:00:00Z", nullptr);
    if (state == State::Expired)
        stored("2025-06-01T06:00:00Z", nullptr);
    // The expiry is past here too, so this state also proves that a charge outranks expiry: the
    // manager's charged case expects no reactivate button, while the expired one does.
    if (state == State::Charged)
        stored("2025-06-01T06:00:00Z", "2025-05-30T17:00:00Z");
    if (state == State::LoadFailed)
        form.quotationId = u"q1"_s;
    return form;
}

TEST(QuotationControls, ShownAndUsableByRoleAndState)
{
    struct Case
    {
        const char *name;
        const char *role;
        State state;
        // readOnly, pdf shown, pdf enabled, charge, reactivate, delete, edit, save shown, save
        // enabled, bottom charge
        std::array<bool, 10> expected;
    };
    // Shown and enabled are independent flags. A cashier on a new quotation has the PDF button
    // hidden yet enabled (0, 1), and saving leaves the save button shown but disabled (1, 0).
    const Case cases[] = {
        {"new, loading", "admin", State::NewLoading, {0, 1, 0, 0, 0, 0, 1, 0, 1, 0}},
        {"new", "admin", State::NewReady, {0, 1, 1, 0, 0, 0, 1, 1, 1, 0}},
        {"new, saving", "gerente", State::NewSaving, {0, 1, 0, 0, 0, 0, 1, 1, 0, 0}},
        {"new, for a cashier", "cajero", State::NewReady, {1, 0, 1, 0, 0, 0, 0, 0, 1, 0}},
        {"valid", "admin", State::Valid, {0, 1, 1, 1, 0, 1, 1, 1, 1, 0}},
        {"valid, for a cashier", "cajero", State::Valid, {1, 1, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"expired", "admin", State::Expired, {1, 1, 1, 0, 1, 1, 0, 0, 1, 0}},
        {"expired, for a cashier", "cajero", State::Expired, {1, 1, 1, 0, 0, 0, 0, 0, 1, 0}},
        {"charged", "gerente", State::Charged, {1, 1, 1, 0, 0, 1, 0, 0, 1, 0}},
        {"charged, for a cashier", "cajero", State::Charged, {1, 1, 1, 0, 0, 0, 0, 0, 1, 0}},
        {"a failed load stays read-only",
         "admin",
         State::LoadFailed,
         {1, 0, 1, 0, 0, 0, 0, 0, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::BusinessSession session(Json{{"tenant_id", "t1"}, {"rol", c.role}}, u"b1"_s,
                                            std::nullopt);
        const QuotationControls got = quotationControls(formIn(c.state), session, kNow);
        // The order must match the list above the expected array, since the comparison is by
        // position alone.
        const std::array<bool, 10> flags = {
            got.readOnly,    got.pdfShown,  got.pdfEnabled, got.chargeShown, got.reactivateShown,
            got.deleteShown, got.editShown, got.saveShown,  got.saveEnabled, got.chargeBottomShown};
        EXPECT_EQ(flags, c.expected);
    }
}

} // namespace
