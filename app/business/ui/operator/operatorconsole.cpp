#include "business/ui/operator/operatorconsole.h"

#include "core/ui/kit/frame/navigator.h"

#include <QTabWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace Business::Ui {

OperatorConsole::OperatorConsole(OperatorBackend backend, ConsoleBusinessList::Services services,
                                 QWidget *parent)
    : Core::Ui::Page(parent)
{
    setObjectName(u"operatorConsole"_s);
    setTitle(u"Administración del SaaS"_s);
    showBack(u"Atrás"_s)->setObjectName(u"consoleBack"_s);
    connect(this, &Page::backRequested, this, [this] {
        if (Core::Ui::Navigator *navigator = Core::Ui::Navigator::of(this))
            navigator->pop();
    });

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(u"consoleTabs"_s);
    m_tabs->setDocumentMode(true);
    m_businesses = new ConsoleBusinessList(backend, std::move(services), m_tabs);
    m_tabs->addTab(m_businesses, u"Negocios"_s);
    setBody(m_tabs);
}

} // namespace Business::Ui
