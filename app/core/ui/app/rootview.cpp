/*
 * Chooses which page is the navigator's home and swaps it when the answer changes. Authentication
 * events and changes of the password flag both end in evaluate(), which asks chooseHome() afresh
 * and compares the result with m_home, so repeated triggers are harmless.
 */
#include "core/ui/app/rootview.h"

#include "core/session/passwordchangeflag.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/theme/theme.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

RootView::RootView(RootInputs inputs, RootPages pages, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_pages(std::move(pages))
{
    installTheme();
    setObjectName(u"rootView"_s);
    setWindowTitle(title());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new MainFrame(this);
    layout->addWidget(m_frame);
    MainFrame::setRoot(m_frame);

    if (m_inputs.authEvents)
        connect(m_inputs.authEvents, &AuthEventNotifier::authEvent, this,
                &RootView::authEventReceived);
    if (m_inputs.passwordChange)
        connect(m_inputs.passwordChange, &Core::PasswordChangeFlag::changed, this,
                &RootView::evaluate);
    // Comes last because it needs the frame's navigator; a page is in place when the constructor
    // returns.
    evaluate();
}

Navigator *RootView::navigator() const
{
    return m_frame->navigator();
}

QString RootView::title()
{
    return u"Vendalia POS"_s;
}

void RootView::authEventReceived()
{
    evaluate();
}

void RootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // When the view is embedded, the title set in the constructor is not the one on display, so
    // the enclosing window gets it.
    if (window() != this)
        window()->setWindowTitle(title());
}

RootView::Home RootView::chooseHome() const
{
    if (m_inputs.bookingTenantId)
        return Home::Booking;
    // A missing hasSession callback counts as signed out.
    if (!m_inputs.hasSession || !m_inputs.hasSession())
        return Home::SignIn;
    if (m_inputs.passwordChange && m_inputs.passwordChange->value())
        return Home::PasswordChange;
    return Home::Businesses;
}

void RootView::evaluate()
{
    if (m_home == Home::Booking)
        return; // fixed for the run
    const Home next = chooseHome();
    if (next == m_home)
        return;
    // Going from PasswordChange to Businesses stays within the signed-in part, so no pages are
    // popped and signedInShown does not run again.
    const bool wasSignedIn = m_home == Home::PasswordChange || m_home == Home::Businesses;
    const bool signedIn = next == Home::PasswordChange || next == Home::Businesses;
    // Stored before any page changes, so a nested evaluate() already compares with the new choice.
    m_home = next;
    // Nothing of a user who left stays over the sign-in screen: the shell and its pages close, and
    // every dialog ends without a choice.
    if (wasSignedIn && !signedIn)
        navigator()->popToFirst();
    QWidget *page = nullptr;
    switch (next) {
    case Home::Booking:
        page = m_pages.booking ? m_pages.booking(*m_inputs.bookingTenantId) : nullptr;
        break;
    case Home::SignIn:
        page = m_pages.signIn ? m_pages.signIn() : nullptr;
        break;
    case Home::PasswordChange:
        page = m_pages.passwordChange ? m_pages.passwordChange() : nullptr;
        break;
    case Home::Businesses:
        page = m_pages.businesses ? m_pages.businesses() : nullptr;
        break;
    case Home::None:
        break;
    }
    // A missing builder, or one that returns null, gives a blank page, so setHome always receives
    // a widget.
    if (!page)
        page = new QWidget;
    navigator()->setHome(page);
    if (signedIn && !wasSignedIn && m_inputs.signedInShown)
        m_inputs.signedInShown();
}

} // namespace Core::Ui
