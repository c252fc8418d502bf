/*
 * Looks widgets up by objectName anew on each call, so one that was rebuilt between two steps is
 * still found. Steps that act on a named widget go through usable(), which adds the enabled check
 * to the visibility check of find(); text() stops at find(), so a disabled widget can still be
 * read. The root is a plain pointer and must outlive the driver's use.
 */
#include "widgetdriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace TestSupport {

QWidget *WidgetDriver::tryFind(const QString &name) const
{
    if (!m_root)
        return nullptr;
    // findChildren() searches only below the root, so the root itself is compared first.
    if (m_root->objectName() == name && m_root->isVisible())
        return m_root;
    const QList<QWidget *> found = m_root->findChildren<QWidget *>(name);
    // Several widgets may share a name, as on a hidden and a shown page; the first visible one
    // wins.
    for (QWidget *w : found) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

QWidget *WidgetDriver::find(const QString &name) const
{
    QWidget *w = tryFind(name);
    if (!w) {
        // Serves the message only: tryFind() found nothing visible, so a match here must be
        // hidden.
        const bool hidden = m_root && !m_root->findChildren<QWidget *>(name).isEmpty();
        ADD_FAILURE() << "widget \"" << name.toStdString() << "\" "
                      << (hidden ? "is not shown" : "does not exist");
    }
    return w;
}

QWidget *WidgetDriver::usable(const QString &name) const
{
    QWidget *w = find(name);
    if (w && !w->isEnabled()) {
        ADD_FAILURE() << "widget \"" << name.toStdString() << "\" is disabled";
        return nullptr;
    }
    return w;
}

bool WidgetDriver::click(const QString &name)
{
    QWidget *w = usable(name);
    if (!w)
        return false;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    return true;
}

bool WidgetDriver::type(const QString &name, const QString &text)
{
    auto *edit = qobject_cast<QLineEdit *>(usable(name));
    // The cast also yields null for a null widget, so a missing or disabled one records a second
    // failure here, after the one from find() or usable().
    if (!edit) {
        ADD_FAILURE() << "\"" << name.toStdString() << "\" is no usable line edit";
        return false;
    }
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    // Deleting the selection by key, not with clear(), sends the edit through its normal input
    // handling; with an empty `text` the field simply ends up empty.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    return true;
}

bool WidgetDriver::typeMore(const QString &name, const QString &text)
{
    auto *edit = qobject_cast<QLineEdit *>(usable(name));
    if (!edit) {
        ADD_FAILURE() << "\"" << name.toStdString() << "\" is no usable line edit";
        return false;
    }
    edit->setFocus(Qt::OtherFocusReason);
    // Moves the cursor to the end and drops any selection, which the first typed key would
    // otherwise replace.
    edit->end(false);
    QTest::keyClicks(edit, text);
    return true;
}

bool WidgetDriver::press(const QString &name, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *w = usable(name);
    if (!w)
        return false;
    QTest::keyClick(w, key, modifiers);
    return true;
}

bool WidgetDriver::pressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Asks the window for its own focus widget, which it remembers even while it is not the active
    // window.
    QWidget *focus = m_root ? m_root->window()->focusWidget() : nullptr;
    if (!focus) {
        ADD_FAILURE() << "no widget has the keyboard focus";
        return false;
    }
    QTest::keyClick(focus, key, modifiers);
    return true;
}

bool WidgetDriver::choose(const QString &name, const QString &text)
{
    auto *combo = qobject_cast<QComboBox *>(usable(name));
    if (!combo) {
        ADD_FAILURE() << "\"" << name.toStdString() << "\" is no usable combo box";
        return false;
    }
    // The match is exact and case-sensitive: "cash" does not find "Cash".
    const int index = combo->findText(text);
    if (index < 0) {
        ADD_FAILURE() << "\"" << name.toStdString() << "\" has no entry \"" << text.toStdString()
                      << "\"";
        return false;
    }
    combo->setCurrentIndex(index);
    // setCurrentIndex() never emits activated(), so it is emitted by hand, even when the entry was
    // already the current one.
    emit combo->activated(index);
    return true;
}

QString WidgetDriver::text(const QString &name) const
{
    QWidget *w = find(name);
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    // A mnemonic's ampersand is part of the result: a button labelled "&Save" yields "&Save".
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    // Null means find() has already recorded the failure, so only a widget of another kind is
    // reported here.
    if (w) {
        ADD_FAILURE() << "\"" << name.toStdString() << "\" shows no text";
    }
    return {};
}

} // namespace TestSupport
