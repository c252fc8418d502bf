#include "catalog/ui/stock/stockmovementdialog.h"

#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QTimer>
#include <QWidget>

#include <QCoroTimer>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

QCoro::Task<> openStockMovementDialog(QWidget *context, Core::SharedBusinessSession session,
                                      Core::Json product, StockMovementKind kind,
                                      AdjustStock adjust, std::function<void()> done)
{
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(context);
    // One turn of the event loop first, so that the menu that opened the dialog has closed.
    QTimer yield;
    yield.setSingleShot(true);
    yield.start(0);
    co_await yield;
    if (!flow.shown())
        co_return;

    Core::Ui::FormFields fields;
    for (const auto &[label, text] : stockFormFields(kind, product))
        fields.append({label, text.isEmpty() ? std::optional<QString>() : std::optional(text)});
    Core::Ui::FormOptions options;
    for (const QString &label : stockNumericFields(kind))
        options.numericFields.insert(label);
    const std::optional<Core::Ui::FormResult> form = co_await Core::Ui::showFormDialog(
        flow.screen(), stockFormTitle(kind, product), fields, options);
    if (!form || !flow.shown())
        co_return;
    const std::optional<Core::Json> params =
        stockMovementParams(kind, Core::text(product, "id"), session->branchId(), *form);
    if (!params)
        co_return;
    auto sending = adjust(*params);
    co_await Core::Ui::runWithFeedback(flow.screen(), std::move(sending),
                                       u"Inventario actualizado"_s);
    if (done)
        done();
}

} // namespace Catalog::Ui
