#pragma once

#include "core/json/idtextmap.h"
#include "sale/selling/sellablecatalog.h"

#include <QWidget>

#include <atomic>
#include <memory>

class QLineEdit;
class QListView;
class QProgressBar;
class QToolButton;

namespace Core {
class LocalStore;
}

namespace Sale {

class CatalogItemModel;

// The left side of the sale screen: the scan and search field and the grid of what the register
// sells. A keystroke filters small catalogs at once and large ones on a worker; a newer keystroke
// makes an older filter stale, and the grid keeps the last result until the new one is ready.
class SaleCatalogPane final : public QWidget
{
    Q_OBJECT

public:
    explicit SaleCatalogPane(const Core::LocalStore *store, QWidget *parent = nullptr);
    ~SaleCatalogPane() override;

    // Catalogs above this size are filtered off the UI thread.
    static constexpr qsizetype WorkerFilterFrom = 5000;

    void setCatalog(SharedSellableCatalog catalog);
    void setPhotos(Core::IdTextMap photos);
    const SharedSellableCatalog &catalog() const;
    // The field's trimmed text as last typed.
    const QString &searchText() const { return m_search; }
    void clearSearch();
    // Focuses the field with its text selected, so the next scan replaces it.
    void selectSearch();
    void focusSearch();
    // The small sign that a fresh read of the catalog is under way (the grid stays usable).
    void setLoading(bool loading);
    bool isLoading() const;
    QLineEdit *searchField() const { return m_field; }
    QListView *grid() const { return m_grid; }
    // Rows the grid shows now.
    int shownCount() const;
    // How many filter results the grid has shown so far.
    quint64 resultsShown() const { return m_resultsShown; }

signals:
    void rowActivated(int catalogRow);
    void codeSubmitted(const QString &code);
    void reloadRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refilter();
    void showFiltered(std::vector<int> shown);
    void updateColumns();

    QLineEdit *m_field;
    QToolButton *m_reload;
    QProgressBar *m_loading;
    QListView *m_grid;
    CatalogItemModel *m_model;
    QString m_search;
    quint64 m_resultsShown = 0;
    std::shared_ptr<std::atomic<quint64>> m_filterGeneration =
        std::make_shared<std::atomic<quint64>>(0);
};

} // namespace Sale
