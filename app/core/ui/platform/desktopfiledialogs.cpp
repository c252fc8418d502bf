#include "core/ui/platform/desktopfiledialogs.h"

#include "core/ui/kit/dialogs/systemdialog.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

QCoro::Task<std::optional<QString>> answerOf(QPointer<QFileDialog> dialog)
{
    auto answering = openSystemDialog(dialog);
    const int result = co_await answering;
    if (!dialog)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    delete dialog.data();
    if (result != QDialog::Accepted || chosen.isEmpty() || chosen.constFirst().isEmpty())
        co_return std::nullopt;
    co_return chosen.constFirst();
}

QFileDialog *newDialog(QWidget *context, const QString &title, const QString &folder)
{
    auto *dialog = new QFileDialog(context ? context->window() : nullptr, title, folder);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

} // namespace

QString DesktopFileDialogs::startFolder(StartFolder start)
{
    const QString folder = QStandardPaths::writableLocation(
        start == StartFolder::Pictures ? QStandardPaths::PicturesLocation
                                       : QStandardPaths::DocumentsLocation);
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QDir::homePath();
}

QCoro::Task<std::optional<QString>>
DesktopFileDialogs::saveFile(QWidget *context, QString title, QString suggestedName, QString filter)
{
    QPointer<QFileDialog> dialog = newDialog(context, title, startFolder(StartFolder::Documents));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!filter.isEmpty())
        dialog->setNameFilter(filter);
    dialog->selectFile(suggestedName);
    return answerOf(dialog);
}

QCoro::Task<std::optional<QString>> DesktopFileDialogs::openFile(QWidget *context, QString title,
                                                                 QString filter, StartFolder start)
{
    QPointer<QFileDialog> dialog = newDialog(context, title, startFolder(start));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!filter.isEmpty())
        dialog->setNameFilter(filter);
    return answerOf(dialog);
}

QCoro::Task<std::optional<QString>>
DesktopFileDialogs::chooseFolder(QWidget *context, QString title, QString confirmLabel)
{
    QPointer<QFileDialog> dialog = newDialog(context, title, startFolder(StartFolder::Documents));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, confirmLabel);
    return answerOf(dialog);
}

} // namespace Core::Ui
