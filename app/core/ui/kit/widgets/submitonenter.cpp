/*
 * Installs an event filter, owned by the watched widget, that turns a plain Enter press into a
 * callback and can claim the focus on show. Keys pressed in a child reach it only when the child
 * ignores them and Qt passes them up to the parent.
 */
#include "core/ui/kit/widgets/submitonenter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace Core::Ui {

namespace {

class EnterFilter final : public QObject
{
public:
    EnterFilter(std::function<void()> action, QWidget *part, bool autofocus)
        : QObject(part), m_action(std::move(action)), m_autofocus(autofocus)
    {
        // Lets a plain container hold the focus without becoming a Tab stop.
        if (m_autofocus && part->focusPolicy() == Qt::NoFocus)
            part->setFocusPolicy(Qt::ClickFocus);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // The keypad's Enter carries KeypadModifier, so it is masked out first. Ctrl+Enter or
            // Shift+Enter still fails the test and passes through.
            const auto mods = key->modifiers() & ~Qt::KeypadModifier;
            if (enter && mods == Qt::NoModifier) {
                // Closing widgets are deleted later, so the action may close the dialog holding
                // `part`.
                if (m_action)
                    m_action();
                return true;
            }
        } else if (event->type() == QEvent::Show && m_autofocus && watched == parent()) {
            auto *part = static_cast<QWidget *>(parent());
            // Waits for the next event loop turn, so a focus set while showing is seen and kept if
            // it lies inside `part`. With `part` as context, the call is dropped if it is
            // destroyed first.
            QTimer::singleShot(0, part, [part] {
                QWidget *focus = part->window()->focusWidget();
                if (focus != part && !part->isAncestorOf(focus))
                    part->setFocus(Qt::OtherFocusReason);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
    bool m_autofocus;
};

} // namespace

void submitOnEnter(std::function<void()> action, QWidget *part, bool autofocus)
{
    part->installEventFilter(new EnterFilter(std::move(action), part, autofocus));
}

} // namespace Core::Ui
