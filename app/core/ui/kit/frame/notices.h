#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

class QWidget;

namespace Core::Ui {

// Shows `text` for 4 seconds in the notification bar of the window that holds `context` (the root
// frame's bar when `context` is in none, or is nothing).
void showNotice(const QWidget *context, const QString &text);

// True while `widget` is alive in spirit: not inside a page or dialog that is closing, and its
// window is shown. A page covered by another pushed page still counts as shown.
bool isStillShown(const QWidget *widget);

// Waits for `action`; on success shows `successText` (when given) and yields true; on failure shows
// the failure's sentence and yields false. Notices appear only while `context` is still shown (a
// screen closed meanwhile gets none; the result is still yielded). Never throws.
QCoro::Task<bool> runWithFeedback(QWidget *context, QCoro::Task<> action,
                                  std::optional<QString> successText = std::nullopt);

} // namespace Core::Ui
