#pragma once

class QWidget;

namespace Business::Ui {

// The room a dialog opened over `context` has for its content, so no dialog is cut at its side
// or bottom in a small window. The width: `preferred` when the window has room for it and the
// dialog's margins, less in a narrow window.
int dialogContentWidth(const QWidget *context, int preferred);

// The height for a dialog's scrolling middle: `cap` when the window has room for it besides the
// title, the buttons and the margins, less in a low window.
int dialogBodyHeight(const QWidget *context, int cap);

} // namespace Business::Ui
