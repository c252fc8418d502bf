#include "core/ui/housekeeping/devicehousekeeping.h"

#include "core/backend/backend.h"
#include "core/session/inactivitylock.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/noticebar.h"
#include "core/ui/platform/filedialogs.h"
#include "core/ui/platform/platformservices.h"
#include "core/ui/run/apprun.h"

using namespace Qt::StringLiterals;

namespace Core::Ui {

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
    FileDialogs *files = &run.platform().fileDialogs();
    services.chooseFolder = [files](QString label) {
        MainFrame *frame = MainFrame::root();
        return files->chooseFolder(frame, u"Elige una carpeta"_s, std::move(label));
    };
    return new Core::LocalHousekeeping(app.store, app.clock, std::move(services), &run);
}

} // namespace Core::Ui
