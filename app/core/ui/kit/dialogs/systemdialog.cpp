/*
 * Awaits a QDialog by completing one Completion from its finished signal, or from destroyed if
 * that comes first.
 */
#include "core/ui/kit/dialogs/systemdialog.h"

#include "core/async/completion.h"

#include <QDialog>

namespace Core::Ui {

QCoro::Task<int> openSystemDialog(QDialog *dialog)
{
    if (!dialog)
        co_return QDialog::Rejected;
    Completion<int> closed;
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [closed](int result) { closed.complete(result); });
    QObject::connect(dialog, &QObject::destroyed, [closed] { closed.complete(QDialog::Rejected); });
    // Both signals are connected beforehand, so a result emitted at once is caught.
    dialog->open();
    co_return co_await closed;
}

} // namespace Core::Ui
