/*
 * Keeps a stack of pages in which each pushed page is paired with a completion that its opener
 * awaits. push() records the entry and shows the page; closing takes the entry off the list and
 * completes the await. Completing may run the opener's code, so the entry leaves the list first.
 * Pages closed here are marked and deleted later, which lets isStillShown() reject them in the
 * meantime.
 */
#include "core/ui/kit/frame/navigator.h"

#include <QStackedLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

static const char closedProperty[] = "vendaliaClosed";
static const char pageProperty[] = "vendaliaNavigatorPage";

void markClosed(QWidget *widget)
{
    widget->setProperty(closedProperty, true);
}

bool isMarkedClosed(const QWidget *widget)
{
    return widget->property(closedProperty).toBool();
}

Navigator::Navigator(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"navigator"_s);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    connect(m_stack, &QStackedLayout::currentChanged, this,
            [this](int) { emit currentPageChanged(currentPage()); });
}

Navigator::~Navigator()
{
    // Emptied first, so code resumed by a completion finds no pushed pages. The pages are child
    // widgets destroyed after this body, so their signals are cut to keep pageDestroyed() from
    // being called then.
    const QList<Entry> pending = std::exchange(m_pushed, {});
    for (const Entry &entry : pending) {
        if (entry.page)
            disconnect(entry.page, nullptr, this, nullptr);
        entry.done.complete(std::nullopt);
    }
}

void Navigator::setHome(QWidget *page)
{
    // Setting the same page again must stop here, since the code below would delete it as the old
    // home.
    if (page == m_home)
        return;
    QWidget *old = m_home;
    m_home = page;
    if (page) {
        page->setProperty(pageProperty, true);
        m_stack->insertWidget(0, page);
    }
    // With pages pushed, the new home goes in underneath and the top page stays current.
    if (m_pushed.isEmpty() && page)
        m_stack->setCurrentWidget(page);
    if (old) {
        markClosed(old);
        m_stack->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

QWidget *Navigator::home() const
{
    return m_home;
}

QWidget *Navigator::currentPage() const
{
    for (auto it = m_pushed.crbegin(); it != m_pushed.crend(); ++it) {
        // A page deleted elsewhere leaves a null pointer until pageDestroyed() drops its entry.
        if (it->page)
            return it->page;
    }
    return m_home;
}

int Navigator::pushedCount() const
{
    return int(m_pushed.size());
}

QCoro::Task<std::optional<QVariant>> Navigator::push(QWidget *page)
{
    Completion<std::optional<QVariant>> done;
    addEntry(page, done);
    co_return co_await done; // `this` may be gone by now: nothing below touches it
}

void Navigator::addEntry(QWidget *page, Completion<std::optional<QVariant>> done)
{
    if (!page) {
        done.complete(std::nullopt);
        return;
    }
    page->setProperty(pageProperty, true);
    // Recorded before the stack changes, so currentPageChanged already reports the new page.
    m_pushed.append(Entry{page, done});
    connect(page, &QObject::destroyed, this, &Navigator::pageDestroyed);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    page->setFocus(Qt::OtherFocusReason);
}

void Navigator::closeEntryAt(int index, std::optional<QVariant> result)
{
    const Entry entry = m_pushed.takeAt(index);
    if (QWidget *page = entry.page) {
        // The entry is already off the list, so the later deletion must not reach pageDestroyed().
        disconnect(page, &QObject::destroyed, this, &Navigator::pageDestroyed);
        markClosed(page);
        m_stack->removeWidget(page);
        page->hide();
        page->deleteLater();
    }
    if (QWidget *top = currentPage())
        m_stack->setCurrentWidget(top);
    // Comes last because the resumed code may push again or delete the navigator.
    entry.done.complete(std::move(result));
}

bool Navigator::pop(QVariant result)
{
    if (m_pushed.isEmpty())
        return false;
    // Even the default result is a filled optional holding an invalid QVariant, so the opener can
    // tell a plain pop() from a dismissal.
    closeEntryAt(int(m_pushed.size()) - 1, std::move(result));
    return true;
}

void Navigator::popTo(QWidget *page)
{
    for (int i = int(m_pushed.size()) - 1; i >= 0; --i) {
        // With A, B and C pushed, popTo(B) closes C, then B. A page that is not in the list, such
        // as the home, closes them all.
        const bool last = m_pushed[i].page == page;
        closeEntryAt(i, std::nullopt);
        if (last)
            return;
    }
}

void Navigator::popToFirst()
{
    emit aboutToPopToFirst();
    while (!m_pushed.isEmpty())
        closeEntryAt(int(m_pushed.size()) - 1, std::nullopt);
}

void Navigator::pageDestroyed(QObject *page)
{
    for (int i = 0; i < m_pushed.size(); ++i) {
        // The pointer may already be null when the signal arrives, so a null entry counts as the
        // destroyed page.
        if (m_pushed[i].page.isNull() || m_pushed[i].page == page) {
            const Entry entry = m_pushed.takeAt(i);
            entry.done.complete(std::nullopt);
            break;
        }
    }
    if (QWidget *top = currentPage())
        m_stack->setCurrentWidget(top);
}

Navigator *Navigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property(pageProperty).toBool()) {
            if (auto *navigator = qobject_cast<Navigator *>(w->parentWidget()))
                return navigator;
        }
        if (auto *navigator = qobject_cast<const Navigator *>(w))
            return const_cast<Navigator *>(navigator);
    }
    return nullptr;
}

} // namespace Core::Ui
