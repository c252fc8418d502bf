#pragma once

#include "core/ui/kit/page/page.h"

#include <QCoroTask>

#include <QList>

class QListWidget;
class QPushButton;
class QStackedWidget;

namespace Core::Ui {

class SettingsPage;

// Holds the pages of a settings screen: their names in a list beside the page shown, which reads
// its values the first time it is shown, and "Descartar" and "Guardar" under it while it shows
// changes. While a page has changes that are neither saved nor discarded, the others wait.
class SettingsHost : public Page
{
    Q_OBJECT
public:
    explicit SettingsHost(QWidget *parent = nullptr);

    // The host takes the page.
    void addPage(SettingsPage *page);
    int pageCount() const { return int(m_pages.size()); }
    SettingsPage *currentPage() const;
    void showPage(int index);

    QCoro::Task<bool> saveCurrentPage();
    void discardCurrentPage();

private:
    QCoro::Task<> loadPage(SettingsPage *page);
    void updateButtons();

    QListWidget *m_names = nullptr;
    QStackedWidget *m_stack = nullptr;
    QPushButton *m_discard = nullptr;
    QPushButton *m_save = nullptr;
    QList<SettingsPage *> m_pages;
    QList<SettingsPage *> m_loaded;
};

} // namespace Core::Ui
