/*
 * Delivers queued offline sales and shows the cashier those the server refused. A delivery counts
 * what is pending, sends it, counts again, and reports the difference in a notice. Refused entries
 * then go to a dialog that runs on its own, with a shared flag keeping a second one from opening
 * over it. Entries leave the rejected list only when the cashier acknowledges the dialog. Queue
 * and screen may both go away during a wait, so they are checked again after it.
 */
#include "sale/ui/outbox/rejectedsalesdialog.h"

#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/frame/screenflow.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/submitonenter.h"
#include "sale/outbox/offlinesalequeue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Sale::Ui {

// The entries come by value because the coroutine outlives the call: its frame, and later the
// button handler, need their own copies.
QCoro::Task<> showRejectedSales(QWidget *shell, OfflineSaleQueue &queue,
                                std::vector<Core::Json> entries)
{
    auto *content = new QWidget;
    content->setObjectName(u"rejectedSalesContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(
        Core::Ui::makeDialogTitle(u"Ventas offline rechazadas por el servidor"_s, content));

    auto *scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setObjectName(u"rejectedSalesList"_s);
    body->setFixedWidth(420);
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    for (const Core::Json &entry : entries) {
        auto *when = new QLabel(Core::text(entry, "creado_en"), body);
        when->setObjectName(u"rejectedSaleWhen"_s);
        QFont bold = when->font();
        bold.setBold(true);
        when->setFont(bold);
        rows->addWidget(when);
        auto *why = new QLabel(Core::text(entry, "error"), body);
        why->setObjectName(u"rejectedSaleError"_s);
        why->setWordWrap(true);
        why->setTextFormat(Qt::PlainText);
        Core::Ui::setTextRole(why, Core::Ui::TextRole::BodySmall);
        rows->addWidget(why);
    }
    rows->addStretch(1);
    scroll->setWidget(body);
    scroll->setFixedWidth(420 + 8);
    // Measured after the rows are in, so the hint covers the whole list: a hint of 200 gives a
    // minimum of 200, while 900 is capped at 360 and the rest scrolls.
    scroll->setMinimumHeight(std::min(body->sizeHint().height(), 360));
    column->addWidget(scroll);

    QHBoxLayout *buttons = Core::Ui::makeButtonRow();
    QPushButton *ok =
        Core::Ui::addDialogButton(buttons, u"Enterado"_s, u"rejectedSalesOk"_s, true, content);
    column->addLayout(buttons);
    // If the queue is destroyed while the dialog is open, the guard turns null and the button just
    // closes the dialog.
    QPointer<OfflineSaleQueue> guard(&queue);
    // Only what the list showed: a sale refused while it was open is shown next time.
    const auto acknowledge = [content, guard, entries] {
        if (guard)
            guard->clearRejectedSales(entries);
        Core::Ui::closeDialog(content);
    };
    QObject::connect(ok, &QPushButton::clicked, content, acknowledge);
    Core::Ui::submitOnEnter(acknowledge, content);

    auto shown = Core::Ui::showDialog(shell, content,
                                      {.dismissible = false, .name = u"rejectedSalesDialog"_s});
    co_await shown;
}

namespace {

QCoro::Task<> keepRejectedDialog(QWidget *shell, OfflineSaleQueue &queue,
                                 std::vector<Core::Json> rejected, std::shared_ptr<bool> open)
{
    *open = true;
    // The guard also clears the flag when showing the dialog throws; otherwise no later delivery
    // could open the list again. The shared pointer keeps the flag valid even if the shell goes
    // first.
    const auto reset = qScopeGuard([open] { *open = false; });
    auto showing = showRejectedSales(shell, queue, std::move(rejected));
    co_await showing;
}

} // namespace

QCoro::Task<> flushOfflineSales(QWidget *shell, OfflineSaleQueue &queue,
                                std::shared_ptr<bool> rejectedDialogOpen)
{
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(shell);
    // Taken before the first suspension, since the plain reference cannot tell afterwards whether
    // the queue still exists.
    QPointer<OfflineSaleQueue> queueGuard(&queue);
    // With nothing pending the sending is skipped, but sales refused earlier are still read and
    // shown below.
    const int before = queue.countPendingOfflineSales();
    if (before > 0) {
        auto sending = queue.sendOfflineSales();
        co_await sending;
    }
    if (!queueGuard)
        co_return;
    const int after = queue.countPendingOfflineSales();
    std::vector<Core::Json> rejected = queue.readRejectedSales();
    if (!flow.shown())
        co_return;
    // Going from 5 pending to 2 reports 3. If sales added meanwhile leave the count equal or
    // higher, no notice appears.
    if (after < before)
        Core::Ui::showNotice(flow.screen(), QString::number(before - after) +
                                                u" venta(s) offline sincronizadas"_s);
    if (rejected.empty() || *rejectedDialogOpen)
        co_return;
    // Not awaited: the shell's next deliveries go on while the cashier reads the list.
    keepRejectedDialog(flow.screen(), queue, std::move(rejected), std::move(rejectedDialogOpen));
}

} // namespace Sale::Ui
