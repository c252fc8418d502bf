/*
 * Turns a picture file chosen by the user into a kept copy and yields the copy's path. pickPhoto
 * asks either the chooser set through setPhotoFileChooser or, when that is empty, systemChooser,
 * then stores the file and reports a failure in the main frame's notices.
 */
#include "core/ui/kit/dialogs/photopicker.h"

#include "core/errors/failures.h"
#include "core/errors/translate.h"
#include "core/store/photostore.h"
#include "core/ui/kit/dialogs/filedialog.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/noticebar.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

PhotoFileChooser &chooser()
{
    // Made on first use and shared by the whole program, so a replacement stays in force until it
    // is set again.
    static PhotoFileChooser current;
    return current;
}

QCoro::Task<std::optional<QString>> systemChooser(QWidget *context)
{
    FileChoice choice;
    choice.title = u"Elegir foto"_s;
    choice.filter = u"Imágenes (*.jpg *.jpeg *.png *.gif *.webp *.bmp)"_s;
    choice.folder = FileFolder::Pictures;
    auto choosing = chooseFile(context, std::move(choice));
    co_return co_await choosing;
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
    // An empty path counts as cancelled, without a notice.
    if (!picked || picked->isEmpty())
        co_return std::nullopt;

    QString failure;
    // Only storing is covered: what a chooser throws goes on to the caller.
    try {
        auto storing = Core::storePickedPhoto(*picked);
        const QString kept = co_await storing;
        // The copy's path, not the path of the file the user chose.
        co_return kept;
    } catch (const Core::PlainMessage &error) {
        failure = error.text();
    } catch (const std::exception &error) {
        failure = u"No se pudo guardar la foto: "_s + Core::translateBackendError(error);
    }
    // The context is not used after the choice, as it may be gone by now. Without a main frame the
    // failure goes unshown, but the caller still gets nothing.
    if (MainFrame *root = MainFrame::root())
        root->notices()->showNotice(failure);
    co_return std::nullopt;
}

} // namespace Core::Ui
