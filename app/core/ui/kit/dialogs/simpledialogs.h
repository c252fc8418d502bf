#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

class QWidget;

namespace Core {
class LocalStore;
}

namespace Core::Ui {

// "No" / "Sí": true only for "Sí" or Enter; "No", Escape and a tap outside yield false.
QCoro::Task<bool> confirm(QWidget *context, QString message);

// The title, the picture at 420 px fitted inside, and "Cerrar" (Enter closes too).
QCoro::Task<> showPhotoDialog(QWidget *context, QString reference, QString title,
                              const Core::LocalStore *store = nullptr);

// A title, a text 420 px wide and one button that closes it ("Entendido" for help texts).
QCoro::Task<> showMessageDialog(QWidget *context, QString title, QString text,
                                QString buttonText = QStringLiteral("Entendido"));

} // namespace Core::Ui
