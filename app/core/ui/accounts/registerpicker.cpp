/*
 * Turns a chosen business into an open home shell: its active registers are loaded, one of them is
 * settled on, with a dialog if need be, and the shell opens with the resulting session. The steps
 * form one coroutine that can outlast the screen it started from, so after the load and after the
 * choice it asks its flow whether that screen is still shown. The outermost function wraps the
 * chain to report failures.
 */
#include "core/ui/accounts/registerpicker.h"

#include "core/accounts/businessregisters.h"
#include "core/session/registerchoice.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/frame/screenflow.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

// The clicked row hands its index to closeDialogWith, and the index comes back as the awaited
// dialog's QVariant: clicking the second of three rows yields 1.
QCoro::Task<std::optional<int>> showRegisterPicker(QWidget *context, QString title,
                                                   QStringList options)
{
    auto *content = new QWidget;
    content->setObjectName(u"registerPicker"_s);
    content->setMinimumWidth(340);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(8);
    column->addWidget(makeDialogTitle(title, content));
    for (int i = 0; i < options.size(); ++i) {
        auto *row = new QPushButton(options[i], content);
        row->setObjectName(u"registerOption%1"_s.arg(i));
        row->setIcon(icon(Icon::Register, &ColorScheme::onSurfaceVariant));
        row->setIconSize(QSize(22, 22));
        row->setCursor(Qt::PointingHandCursor);
        // With auto-default off, Enter does not fall to a row as the dialog's default button.
        row->setAutoDefault(false);
        row->setStyleSheet(u"text-align: left; padding: 12px 16px;"_s);
        setButtonKind(row, ButtonKind::Text);
        QObject::connect(row, &QPushButton::clicked, content,
                         [content, i] { closeDialogWith(content, i); });
        column->addWidget(row);
    }
    DialogOptions dialogOptions;
    dialogOptions.name = u"registerPickerDialog"_s;
    auto shown = showDialog(context, content, dialogOptions);
    const std::optional<QVariant> answer = co_await shown;
    // A value that is not convertible to an integer counts as a dismissal.
    if (!answer || !answer->canConvert<int>())
        co_return std::nullopt;
    co_return answer->toInt();
}

QCoro::Task<> pickRegisterAndOpenShell(AppContext &app, QWidget *screen, Json businessRow)
{
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(screen);
    Core::BusinessRegisters registers(app.backend, app.store);
    auto loading = registers.loadActive(Core::text(businessRow, "tenant_id"));
    Json active = co_await loading;
    if (!flow.shown())
        co_return; // the screen closed while the registers came: nothing further happens
    // Asked only while this coroutine awaits the choice, so the run is still there.
    Core::RegisterChooser chooser =
        [&flow](QString title, QStringList options) -> QCoro::Task<std::optional<int>> {
        // A closed screen answers like a dismissed dialog, so no dialog is put on it.
        if (!flow.shown())
            co_return std::nullopt;
        auto asking = showRegisterPicker(flow.screen(), std::move(title), std::move(options));
        co_return co_await asking;
    };
    auto choosing =
        Core::chooseRegister(std::move(businessRow), std::move(active), std::move(chooser));
    SharedBusinessSession session = co_await choosing;
    // An empty session ends the flow quietly. The screen is checked again because the choice may
    // have waited a long time for the user.
    if (!session || !flow.shown())
        co_return;
    auto opening = openHomeShell(app, std::move(session), flow.screen());
    co_await opening;
}

QCoro::Task<bool> chooseRegisterForBusiness(AppContext &app, QWidget *screen, Json businessRow)
{
    // An early return in there, such as for a closed screen, is a normal end and not a failure. An
    // exception stays in the task, which is handed to runWithFeedback.
    auto picking = pickRegisterAndOpenShell(app, screen, std::move(businessRow));
    auto running = runWithFeedback(screen, std::move(picking));
    co_return co_await running;
}

} // namespace Core::Ui
