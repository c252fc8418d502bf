#include "core/ui/housekeeping/devicehousekeeping.h"

#include "core/backend/backend.h"
#include "core/session/inactivitylock.h"
#include "core/ui/kit/dialogs/filedialog.h"
#include "core/ui/kit/dialogs/systemdialog.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/noticebar.h"
#include "core/ui/run/apprun.h"

#include <QFileDialog>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace Core::Ui {

QCoro::Task<std::optional<QString>> chooseFolder(QString confirmLabel)
{
    MainFrame *frame = MainFrame::root();
    FileChoice choice;
    choice.title = u"Elige una carpeta"_s;
    choice.folder = FileFolder::Documents;
    QPointer<QFileDialog> dialog = makeFileDialog(frame, choice);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, confirmLabel);
    auto answering = openSystemDialog(dialog);
    const int result = co_await answering;
    if (!dialog)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    delete dialog.data();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.constFirst();
}

Core::LocalHousekeeping *deviceHousekeeping(AppRun &run)
{
    if (!run.started())
        return nullptr;
    if (auto *existing = run.findChild<Core::LocalHousekeeping *>())
        return existing;
    AppContext &app = run.context();
    Backend::BackendClient *backend = &app.backend;
    Core::InactivityLock *lock = &app.inactivityLock;
    Core::HousekeepingServices services;
    services.wasActiveRecently = [lock] { return lock->wasActiveRecently(); };
    services.signedInUserId = [backend]() -> std::optional<QString> {
        const std::optional<Backend::AuthUser> user = backend->auth().currentUser();
        return user ? std::optional<QString>(user->id) : std::nullopt;
    };
    // Not a coroutine itself: housekeeping may give up on the call while it still runs.
    services.myBusinesses = [backend] { return backend->rpc(u"mis_negocios"_s); };
    services.showActionNotice = [](const QString &text, std::chrono::milliseconds duration,
                                   const QString &label, std::function<void()> action) {
        MainFrame *frame = MainFrame::root();
        if (!frame || !frame->notices())
            return false;
        frame->notices()->showNotice(text, duration, label, std::move(action));
        return true;
    };
    services.showNotice = [](const QString &text) {
        if (MainFrame *frame = MainFrame::root(); frame && frame->notices())
            frame->notices()->showNotice(text);
    };
    services.chooseFolder = [](QString label) { return chooseFolder(std::move(label)); };
    return new Core::LocalHousekeeping(app.store, app.clock, std::move(services), &run);
}

} // namespace Core::Ui
