#pragma once

#include <QString>
#include <QWidget>

#include <Qt>

namespace TestSupport {

// Drives real widgets by objectName below a root widget, the way a user would: clicks, typing and
// keys. Every step fails the test clearly (ADD_FAILURE) when the widget is missing, hidden or
// disabled, and then returns false instead of acting.
class WidgetDriver
{
public:
    explicit WidgetDriver(QWidget *root) : m_root(root) {}

    // The visible widget named `name`; nullptr (and a failure) when there is none.
    QWidget *find(const QString &name) const;
    template <typename T>
    T *find(const QString &name) const
    {
        return qobject_cast<T *>(find(name));
    }
    // The same without a failure, for "is it there?" checks.
    QWidget *tryFind(const QString &name) const;
    bool isShown(const QString &name) const { return tryFind(name) != nullptr; }

    bool click(const QString &name);
    // Types `text` into a line edit after clearing it.
    bool type(const QString &name, const QString &text);
    // Types `text` after what is there.
    bool typeMore(const QString &name, const QString &text);
    bool press(const QString &name, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Presses a key on the widget that has the keyboard focus in the root's window.
    bool pressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Chooses the entry `text` of a combo box as a user would (the activated signal fires).
    bool choose(const QString &name, const QString &text);
    // The text of a label, button, line edit or combo box.
    QString text(const QString &name) const;

private:
    QWidget *usable(const QString &name) const;
    QWidget *m_root;
};

} // namespace TestSupport
