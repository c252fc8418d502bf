#include "core/cache/catalogcachememory.h"

#include "core/store/localstore.h"

#include <QEvent>

using namespace Qt::StringLiterals;

namespace Core::detail {

namespace {
QString keptKey(const QString &key)
{
    return u"cache:"_s + key;
}
} // namespace

CatalogMemory::CatalogMemory(LocalStore &store) : QObject(&store), m_store(store)
{
    // The store reports the end of each of its writes to itself as a queued call: a removal at
    // sign-out (or any other change) is followed by one, so copies whose text went are let go soon
    // after.
    store.installEventFilter(this);
}

CatalogMemory::~CatalogMemory()
{
    m_worker.stop();
    // The resumes still queued for this object are dropped with it.
    s_runsInFlight.fetch_sub(m_pendingRuns.load());
}

CatalogMemory &CatalogMemory::of(LocalStore &store)
{
    for (QObject *child : store.children())
        if (auto *memory = dynamic_cast<CatalogMemory *>(child))
            return *memory;
    return *new CatalogMemory(store);
}

bool CatalogMemory::current(const QString &key, Entry &entry)
{
    const std::optional<QString> held = m_store.getText(keptKey(key));
    if (!held || held->size() != entry.text.size())
        return false;
    if (held->isSharedWith(entry.text))
        return true;
    if (*held != entry.text)
        return false;
    // The same text in another buffer (written again, or read back): keep the store's, let ours go.
    letGo(std::exchange(entry.text, *held));
    return true;
}

KeptCopyPtr CatalogMemory::find(const QString &key, const QString &text)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return nullptr;
    if (!current(key, *it)) {
        letGo(std::move(*it));
        m_entries.erase(it);
        return nullptr;
    }
    if (text.size() != it->text.size() || !(text.isSharedWith(it->text) || text == it->text))
        return nullptr; // the caller read an older text
    return it->copy;
}

void CatalogMemory::keep(const QString &key, const QString &text, KeptCopyPtr copy)
{
    Entry entry{text, std::move(copy)};
    if (!current(key, entry))
        return;
    const auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        letGo(std::move(*it));
        *it = std::move(entry);
    } else {
        m_entries.insert(key, std::move(entry));
    }
}

void CatalogMemory::forget(const QString &key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    letGo(std::move(*it));
    m_entries.erase(it);
}

void CatalogMemory::sweep()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (current(it.key(), *it)) {
            ++it;
        } else {
            letGo(std::move(*it));
            it = m_entries.erase(it);
        }
    }
}

bool CatalogMemory::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_store && event->type() == QEvent::MetaCall && !m_entries.isEmpty())
        sweep();
    return false;
}

} // namespace Core::detail
