/*
 * Gets a path from the installed chooser or the system's file dialog, has the picture stored and
 * yields the stored copy's path. A cancelled choice and a failed store both yield nothing, but the
 * failure is also shown as a notice.
 */
#include "core/ui/kit/dialogs/photopicker.h"

#include "core/errors/failures.h"
#include "core/errors/translate.h"
#include "core/store/photostore.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/noticebar.h"

#include <QFileDialog>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

PhotoFileChooser &chooser()
{
    static PhotoFileChooser current;
    return current;
}

QCoro::Task<std::optional<QString>> systemChooser(QWidget *context)
{
    // Blocks in a nested event loop until the file dialog closes, so widgets can be destroyed
    // meanwhile; callers must not rely on a bare widget pointer afterwards.
    const QString path = QFileDialog::getOpenFileName(
        context ? context->window() : nullptr, u"Elegir foto"_s, QString(),
        u"Imágenes (*.jpg *.jpeg *.png *.gif *.webp *.bmp)"_s);
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

} // namespace

void setPhotoFileChooser(PhotoFileChooser newChooser)
{
    chooser() = std::move(newChooser);
}

QCoro::Task<std::optional<QString>> pickPhoto(QWidget *context)
{
    std::optional<QString> picked;
    if (chooser()) {
        auto choosing = chooser()(context);
        picked = co_await choosing;
    } else {
        auto choosing = systemChooser(context);
        picked = co_await choosing;
    }
    if (!picked || picked->isEmpty())
        co_return std::nullopt;

    QString failure;
    try {
        auto storing = Core::storePickedPhoto(*picked);
        const QString kept = co_await storing;
        co_return kept;
    } catch (const Core::PlainMessage &error) {
        // A PlainMessage is shown word for word, other standard exceptions translated behind a
        // prefix. Anything else passes to the caller.
        failure = error.text();
    } catch (const std::exception &error) {
        failure = u"No se pudo guardar la foto: "_s + Core::translateBackendError(error);
    }
    if (MainFrame *root = MainFrame::root())
        root->notices()->showNotice(failure);
    co_return std::nullopt;
}

} // namespace Core::Ui
