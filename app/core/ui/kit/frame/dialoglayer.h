#pragma once

#include "core/async/completion.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

#include <optional>

namespace Core::Ui {

struct DialogOptions
{
    // Escape and a tap outside the panel close the dialog without a value.
    bool dismissible = true;
    // The panel's objectName (tests find dialogs by it).
    QString name = QStringLiteral("dialog");
};

class DialogScrim;

// The layer of in-window dialogs of one main frame: each dialog is a dimmed cover over the page
// area with its panel in the middle. Dialogs belong to the layer, not to the screen that opened
// them.
class DialogLayer : public QWidget
{
    Q_OBJECT
public:
    explicit DialogLayer(QWidget *parent = nullptr);
    ~DialogLayer() override;

    // Opens `content` (taking ownership). When its owner goes first, the dialog closes as
    // dismissed: the owner is `opener` when that is a widget of a page, else the page shown at the
    // time (a dialog opened from the frame over the home shell ends with the shell).
    void open(QWidget *content, const DialogOptions &options,
              Completion<std::optional<QVariant>> done, QWidget *opener);
    int count() const;
    // The topmost dialog's panel, or nothing.
    QFrame *topPanel() const;
    // Closes the topmost dialog with `value` (nothing = without a value).
    bool closeTop(std::optional<QVariant> value);
    // Closes every dialog without a value, topmost first.
    void closeAll();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class DialogScrim;
    void finish(DialogScrim *scrim, std::optional<QVariant> value);

    QList<QPointer<DialogScrim>> m_dialogs;
    QList<QMetaObject::Connection> m_openerWatches;
};

// Opens `content` as a dialog in the window that holds `context` and waits until it closes: the
// value of closeDialogWith(), or nothing when it was cancelled, dismissed or closed by a pop to the
// first page. Resolves at once with nothing when there is no main frame to show it in.
QCoro::Task<std::optional<QVariant>> showDialog(QWidget *context, QWidget *content,
                                                DialogOptions options = {});

// Close the topmost dialog of the window that holds `context`.
void closeDialog(QWidget *context);
void closeDialogWith(QWidget *context, QVariant value);
void closeDialogYes(QWidget *context);
void closeDialogNo(QWidget *context);

} // namespace Core::Ui
