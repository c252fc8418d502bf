/*
 * Hosts several settings pages behind a list of names, with one pair of save and discard buttons
 * for the page in view. Choosing a name shows its page and loads it the first time. Loading and
 * saving are coroutines that hold the host busy while they wait, and busyChanged() and
 * changesChanged() both lead to updateButtons(), the one place that enables the controls. The
 * order of m_pages must match the rows of the list.
 */
#include "core/ui/kit/settings/settingshost.h"

#include "core/ui/kit/settings/settingspage.h"
#include "core/ui/kit/theme/theme.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace Core::Ui {

SettingsHost::SettingsHost(QWidget *parent) : Page(parent)
{
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(16, 16, 16, 0);
    row->setSpacing(16);
    m_names = new QListWidget(body);
    m_names->setObjectName(u"settingsPages"_s);
    m_names->setFrameShape(QFrame::NoFrame);
    m_names->setFixedWidth(220);
    row->addWidget(m_names);
    m_stack = new QStackedWidget(body);
    row->addWidget(m_stack, 1);
    setBody(body);

    m_discard = new QPushButton(u"Descartar"_s);
    m_discard->setObjectName(u"settingsDiscard"_s);
    setButtonKind(m_discard, ButtonKind::Text);
    m_save = new QPushButton(u"Guardar"_s);
    m_save->setObjectName(u"settingsSave"_s);
    setButtonKind(m_save, ButtonKind::Filled);
    // In a dialog, an auto-default button can be pressed by Enter; turning it off keeps Enter in a
    // field from saving or discarding.
    for (QPushButton *button : {m_discard, m_save})
        button->setAutoDefault(false);
    // The empty stretching widget pushes both buttons to the right end of the bar.
    auto *spacer = new QWidget;
    addBottomWidget(spacer, 1);
    addBottomWidget(m_discard);
    addBottomWidget(m_save);

    connect(m_names, &QListWidget::currentRowChanged, this, &SettingsHost::showPage);
    connect(m_save, &QPushButton::clicked, this, [this] { saveCurrentPage(); });
    connect(m_discard, &QPushButton::clicked, this, &SettingsHost::discardCurrentPage);
    connect(this, &Page::busyChanged, this, &SettingsHost::updateButtons);
    updateButtons();
}

void SettingsHost::addPage(SettingsPage *page)
{
    // The page must be in m_pages before the row is selected below: for the first page
    // setCurrentRow(0) calls showPage(0) at once, which looks it up there.
    m_pages << page;
    m_stack->addWidget(page);
    m_names->addItem(page->title());
    // One page needs no list to choose from; its room goes to the page (a narrow window has none
    // to spare).
    m_names->setHidden(m_pages.size() < 2);
    connect(page, &SettingsPage::changesChanged, this, &SettingsHost::updateButtons);
    if (m_pages.size() == 1)
        m_names->setCurrentRow(0);
}

SettingsPage *SettingsHost::currentPage() const
{
    return qobject_cast<SettingsPage *>(m_stack->currentWidget());
}

void SettingsHost::showPage(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    SettingsPage *page = m_pages[index];
    m_stack->setCurrentWidget(page);
    // When showPage() is called directly, selecting the row calls it again through the signal. The
    // inner call finds the row already right and loads the page; the outer one then finds it in
    // m_loaded and does not load it twice.
    if (m_names->currentRow() != index)
        m_names->setCurrentRow(index);
    if (!m_loaded.contains(page)) {
        m_loaded << page;
        loadPage(page);
    }
    updateButtons();
}

QCoro::Task<> SettingsHost::loadPage(SettingsPage *page)
{
    // The host can be destroyed while the load is suspended. The QPointer turns null then, and it
    // is checked before any member or page is touched again.
    QPointer<SettingsHost> self(this);
    setBusy(true);
    std::string failure;
    try {
        auto loading = page->load();
        co_await loading;
    } catch (const std::exception &error) {
        // The message is only stored here, because the host has to be checked before the page's
        // title can be read for the log.
        failure = error.what();
    }
    if (!self)
        co_return; // the pages went with the host
    if (!failure.empty())
        qWarning("settings page %s: %s", qPrintable(page->title()), failure.c_str());
    setBusy(false);
}

QCoro::Task<bool> SettingsHost::saveCurrentPage()
{
    SettingsPage *page = currentPage();
    // A second click during a save, or one with nothing changed, ends here with false.
    if (!page || isBusy() || !page->hasChanges())
        co_return false;
    QPointer<SettingsHost> self(this);
    setBusy(true);
    // Stays false when save() throws, so true comes back only if the page itself reported success.
    bool saved = false;
    std::string failure;
    try {
        auto saving = page->save();
        saved = co_await saving;
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!self)
        co_return false;
    if (!failure.empty())
        qWarning("settings page %s: %s", qPrintable(page->title()), failure.c_str());
    setBusy(false);
    co_return saved;
}

void SettingsHost::discardCurrentPage()
{
    if (SettingsPage *page = currentPage(); page && !isBusy())
        page->discard();
}

void SettingsHost::updateButtons()
{
    const SettingsPage *page = currentPage();
    // With no page yet, as in the constructor, there are no changes: both buttons are off and the
    // list of names stays usable.
    const bool changes = page && page->hasChanges();
    m_save->setEnabled(changes && !isBusy());
    m_discard->setEnabled(changes && !isBusy());
    // Another page waits until these changes are saved or discarded.
    m_names->setEnabled(!changes && !isBusy());
}

} // namespace Core::Ui
