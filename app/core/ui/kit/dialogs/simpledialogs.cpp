/*
 * Three ready-made dialogs written as coroutines: each builds a content widget, hands it to
 * showDialog and resumes when the dialog has closed. Buttons and Enter close through the same
 * calls, so both ways give the same result. Only confirm has an answer to return, and only it asks
 * the DialogAnswerSource before showing anything.
 */
#include "core/ui/kit/dialogs/simpledialogs.h"

#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/dialogs/dialogseam.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/itemphotothumbnail.h"
#include "core/ui/kit/widgets/submitonenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

// The width is fixed so that the wrapped text has a definite height for the layout to reserve.
QLabel *makeBodyText(const QString &text, int width, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(u"dialogText"_s);
    label->setWordWrap(true);
    // Messages may carry names or texts typed by users; as plain text, something like "<b>" is
    // shown as written and not taken as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(width);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextRole(label, TextRole::Body);
    return label;
}

} // namespace

QCoro::Task<bool> confirm(QWidget *context, QString message)
{
    if (DialogAnswerSource *answers = dialogAnswerSource()) {
        // Tests whether there is an answer, not what it says: a prepared false is returned as
        // false and does not fall through to the dialog.
        if (const std::optional<bool> answer = answers->confirmAnswer(message))
            co_return *answer;
    }
    auto *content = new QWidget;
    content->setObjectName(u"confirmContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    column->addWidget(makeBodyText(message, 340, content));
    QHBoxLayout *row = makeButtonRow();
    QPushButton *no = addDialogButton(row, u"No"_s, u"confirmNo"_s, false, content);
    QPushButton *yes = addDialogButton(row, u"Sí"_s, u"confirmYes"_s, true, content);
    column->addLayout(row);
    // With content as the context object the connection ends together with the widget, so the
    // lambda cannot run on a deleted one.
    QObject::connect(no, &QPushButton::clicked, content, [content] { closeDialogNo(content); });
    QObject::connect(yes, &QPushButton::clicked, content, [content] { closeDialogYes(content); });
    // Enter means "Sí" here, so a question should be worded so that agreeing is the expected
    // answer.
    submitOnEnter([content] { closeDialogYes(content); }, content);

    auto shown = showDialog(context, content, {.dismissible = true, .name = u"confirmDialog"_s});
    const std::optional<QVariant> result = co_await shown;
    // A dialog dismissed without a value gives an empty result, which counts as "No".
    co_return result && result->toBool();
}

// The title and the reference are copies, so a caller may drop its own while the picture is open.
// Awaiting the task means waiting until the dialog has closed.
QCoro::Task<> showPhotoDialog(QWidget *context, QString reference, QString title,
                              const Core::LocalStore *store)
{
    auto *content = new QWidget;
    content->setObjectName(u"photoDialogContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(makeDialogTitle(title, content));
    auto *photo = new ItemPhotoThumbnail(reference, 420, PhotoFit::Contain, store, content);
    photo->setObjectName(u"photoDialogPicture"_s);
    column->addWidget(photo, 0, Qt::AlignHCenter);
    QHBoxLayout *row = makeButtonRow();
    QPushButton *close = addDialogButton(row, u"Cerrar"_s, u"photoDialogClose"_s, true, content);
    column->addLayout(row);
    QObject::connect(close, &QPushButton::clicked, content, [content] { closeDialog(content); });
    submitOnEnter([content] { closeDialog(content); }, content);

    auto shown = showDialog(context, content, {.dismissible = true, .name = u"photoDialog"_s});
    // How the dialog was closed makes no difference, so its value is dropped.
    co_await shown;
}

// A caller that has nothing to do afterwards may drop the task, as the help buttons of the form
// dialog do; the dialog stays open all the same.
QCoro::Task<> showMessageDialog(QWidget *context, QString title, QString text, QString buttonText)
{
    auto *content = new QWidget;
    content->setObjectName(u"messageContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(makeDialogTitle(title, content));
    column->addWidget(makeBodyText(text, 420, content));
    // Added to the column's spacing of 16 on either side, this sets the button further from the
    // text than the text is from the title.
    column->addSpacing(8);
    QHBoxLayout *row = makeButtonRow();
    QPushButton *ok = addDialogButton(row, buttonText, u"messageOk"_s, true, content);
    column->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, content, [content] { closeDialog(content); });
    submitOnEnter([content] { closeDialog(content); }, content);

    auto shown = showDialog(context, content, {.dismissible = true, .name = u"messageDialog"_s});
    co_await shown;
}

} // namespace Core::Ui
