#include "core/ui/kit/dialogs/scrollingdialogbody.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace Core::Ui {

ScrollingDialogBody::ScrollingDialogBody(int columnWidth, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget;
    column->setFixedWidth(columnWidth);
    m_rows = new QVBoxLayout(column);
    setWidget(column);
    // Room for the column and its scroll bar.
    setFixedWidth(columnWidth + 8);
}

void ScrollingDialogBody::fitHeight(int cap)
{
    widget()->adjustSize();
    setMinimumHeight(std::min(widget()->sizeHint().height(), cap));
}

} // namespace Core::Ui
