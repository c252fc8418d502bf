/*
 * Asks for a customer's data in a form dialog, turns the answers into a record and saves it,
 * yielding the stored row. The steps run in that order, and each can end the flow with nothing.
 * Field definitions, checks and texts come from the customer form functions, which read the
 * session to decide what applies.
 */
#include "customers/ui/customers/editcustomer.h"

#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/frame/screenflow.h"
#include "customers/customers/customerbackend.h"
#include "customers/customers/customerform.h"
#include "customers/customers/customertexts.h"
#include "customers/wire.h"

#include <QWidget>

#include <memory>

namespace Customers::Ui {

namespace {

// The feedback runner reports only success or failure, so the stored row is left in a shared slot.
// A save that throws leaves the slot empty.
QCoro::Task<> saveInto(CustomerBackend customers, Core::Json record, std::optional<QString> id,
                       std::shared_ptr<std::optional<Core::Json>> saved)
{
    auto saving = customers.saveCustomer(std::move(record), std::move(id));
    *saved = co_await saving;
}

} // namespace

QCoro::Task<std::optional<Core::Json>> editCustomer(QWidget *context, CustomerBackend customers,
                                                    Core::SharedBusinessSession session,
                                                    std::optional<Core::Json> row)
{
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(context);
    Core::Ui::FormFields fields;
    for (const CustomerFormField &field : customerFormFields(*session, row))
        fields.append({field.label, field.initial});
    Core::Ui::FormOptions options;
    // Options are tied to a field by its label, so this label must equal the one
    // customerFormFields uses.
    if (formShowsCreditLimit(*session)) {
        options.numericFields.insert(creditLimitFieldLabel());
        options.help.insert(creditLimitFieldLabel(),
                            {creditLimitShortHelp(), creditLimitExplanation()});
    }
    auto asking = Core::Ui::showFormDialog(context, customerFormTitle(*session, row),
                                           std::move(fields), std::move(options));
    const std::optional<Core::Ui::FormResult> answer = co_await asking;
    if (!answer || !flow.shown())
        co_return std::nullopt;

    // The outcome has three cases: a notice to show, a record to save, or neither.
    CustomerFormOutcome outcome = customerRecordFromForm(*session, *answer);
    if (const FormNotice *notice = std::get_if<FormNotice>(&outcome)) {
        Core::Ui::showNotice(flow.screen(), notice->text);
        co_return std::nullopt;
    }
    Core::Json *record = std::get_if<Core::Json>(&outcome);
    if (!record)
        co_return std::nullopt; // an empty name: nothing to save, nothing to say

    // For an existing row the id goes along, so that customer is changed; without a row it stays
    // empty and a new one is saved.
    std::optional<QString> id;
    if (row)
        id = Core::text(*row, Wire::id);
    auto saved = std::make_shared<std::optional<Core::Json>>();
    auto saving = saveInto(customers, std::move(*record), std::move(id), saved);
    auto running = Core::Ui::runWithFeedback(flow.screen(), std::move(saving));
    const bool ok = co_await running;
    if (!ok)
        co_return std::nullopt;
    // From the write onward only local state is read, so the result is returned even if the screen
    // closed while saving.
    co_return *saved;
}

} // namespace Customers::Ui
