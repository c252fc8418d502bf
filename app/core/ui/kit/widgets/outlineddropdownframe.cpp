/*
 * Wraps an existing combo box in a frame that takes it over as a child, strips its border and fits
 * its popup to the frame's width.
 */
#include "core/ui/kit/widgets/outlineddropdownframe.h"

#include "core/ui/kit/widgets/dropdownpopup.h"

#include <QComboBox>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

OutlinedDropdownFrame::OutlinedDropdownFrame(QComboBox *dropdown, QWidget *parent)
    : QFrame(parent), m_dropdown(dropdown)
{
    setObjectName(u"outlinedDropdownFrame"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 14, 0);
    dropdown->setParent(this);
    dropdown->setFrame(false);
    dropdown->setMinimumHeight(40);
    layout->addWidget(dropdown);
    // Focus requested for the frame goes to the drop-down.
    setFocusProxy(dropdown);
    fitDropdownPopupToFrame(dropdown, this);
}

} // namespace Core::Ui
