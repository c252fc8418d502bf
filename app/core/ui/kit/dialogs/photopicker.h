#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace Core::Ui {

// Asks the user for a picture file: the path, or nothing when cancelled.
using PhotoFileChooser = std::function<QCoro::Task<std::optional<QString>>(QWidget *context)>;

// Replaces the system's file-open dialog (tests); an empty chooser restores it.
void setPhotoFileChooser(PhotoFileChooser chooser);

// Lets the user pick a picture and keeps a small JPEG copy of it: yields the kept copy's path, or
// nothing when nothing was picked or the picture could not be kept (then the root notification bar
// says why).
QCoro::Task<std::optional<QString>> pickPhoto(QWidget *context);

} // namespace Core::Ui
