#include "core/ui/kit/dialogs/scrollingdialogbody.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace Core::Ui {

ScrollingDialogBody::ScrollingDialogBody(int columnWidth, QWidget *parent)
    : QScrollArea(parent), m_width(columnWidth + 8) // room for the column and its scroll bar
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget;
    // The column's width where the window has room; in a narrower window it takes what the dialog
    // has and its lines wrap, since nothing would show what stuck out at its side.
    column->setMaximumWidth(columnWidth);
    m_rows = new QVBoxLayout(column);
    setWidget(column);
    setMaximumWidth(m_width);
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

QSize ScrollingDialogBody::sizeHint() const
{
    return {m_width, QScrollArea::sizeHint().height()};
}

void ScrollingDialogBody::fitHeight(int cap)
{
    widget()->adjustSize();
    setMinimumHeight(std::min(widget()->sizeHint().height(), cap));
}

} // namespace Core::Ui
