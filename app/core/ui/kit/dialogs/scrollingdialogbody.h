#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace Core::Ui {

// The middle of a dialog between its title and its buttons: a column of the given width (narrower
// when the window is) that scrolls when it is taller than the room the dialog has, with no frame
// and no sideways scrolling.
class ScrollingDialogBody final : public QScrollArea
{
    Q_OBJECT
public:
    ScrollingDialogBody(int columnWidth, QWidget *parent = nullptr);

    // The column's widget (parent of what goes into it) and its layout, with the style's margins.
    QWidget *column() const { return widget(); }
    QVBoxLayout *rows() const { return m_rows; }

    // As tall as the column's content up to `cap`; again after the content grew or shrank.
    void fitHeight(int cap);

    QSize sizeHint() const override;

private:
    int m_width;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace Core::Ui
