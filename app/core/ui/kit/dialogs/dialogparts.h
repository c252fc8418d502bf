#pragma once

#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace Core::Ui {

// Pieces shared by the dialogs' contents, so every dialog has the same title and button row.
QLabel *makeDialogTitle(const QString &text, QWidget *parent);
QHBoxLayout *makeButtonRow();
// A button of the row; `main` makes it the filled one.
QPushButton *addDialogButton(QHBoxLayout *row, const QString &text, const QString &objectName,
                             bool main, QWidget *parent);

} // namespace Core::Ui
