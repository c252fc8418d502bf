/*
 * Shows a busy bar while at least one Hold exists, by counting holds up and down.
 */
#include "business/ui/settings/waitline.h"

using namespace Qt::StringLiterals;

namespace Business::Ui {

WaitLine::WaitLine(QWidget *parent) : QProgressBar(parent)
{
    setObjectName(u"settingsWaitLine"_s);
    // An empty range makes the bar move without showing a value.
    setRange(0, 0);
    setTextVisible(false);
    setFixedHeight(4);
    hide();
}

WaitLine::Hold::Hold(WaitLine *line) : m_line(line)
{
    if (!m_line)
        return;
    ++m_line->m_holds;
    m_line->show();
}

WaitLine::Hold::~Hold()
{
    // The QPointer reads null once the line is deleted, so a late release does nothing.
    if (!m_line)
        return;
    if (--m_line->m_holds <= 0) {
        m_line->m_holds = 0;
        m_line->hide();
    }
}

} // namespace Business::Ui
