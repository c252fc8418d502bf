#pragma once

#include "catalog/items/catalogfields.h"
#include "catalog/items/catalogsection.h"
#include "catalog/items/catalogsectionrows.h"
#include "catalog/photos/photonames.h"
#include "catalog/ui/items/catalogrowwidget.h"
#include "catalog/ui/items/catalogservices.h"
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QToolButton;

namespace Catalog {
class CatalogRepository;
}

namespace Catalog::Ui {

class CatalogRowsModel;

// Lists and edits the rows of one catalog section: search, the low-stock filter, a menu per row
// (edit, activate, photo, stock, delete) and the editor built from the section's fields. Loads when
// first shown and keeps its rows while the other inner tabs are shown.
class CatalogSectionScreen final : public QWidget
{
    Q_OBJECT
public:
    CatalogSectionScreen(std::shared_ptr<CatalogRepository> repository, CatalogSection section,
                         CatalogServices services, QWidget *parent = nullptr);
    ~CatalogSectionScreen() override;

    QCoro::Task<> loadCatalogSection();
    QCoro::Task<> editCatalogItem(std::optional<Core::Json> row);
    QCoro::Task<> toggleCatalogItemActive(Core::Json row);
    QCoro::Task<> pickItemPhoto(Core::Json row);
    QCoro::Task<> removeItemPhoto(Core::Json row);
    QCoro::Task<> deleteCatalogItem(Core::Json row);

    // The labels of a row's menu, in order (what the menu button offers).
    QStringList menuEntries(const Core::Json &row) const;

    const CatalogSectionRows &rows() const { return m_rows; }
    const IdTextMap &photos() const { return m_photos; }
    // Rows currently listed (after search and filter), by index into rows().
    const QList<int> &listedRows() const { return m_listed; }
    bool hasLoaded() const { return m_loaded; }
    int loadsDone() const { return m_loads; }

signals:
    void loaded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct MenuEntry
    {
        QString label;
        std::function<void()> run;
    };
    QList<MenuEntry> rowMenu(const Core::Json &row);
    void openRowMenu(int rowIndex, QWidget *anchor);
    void applyFilter();
    void materializeVisibleRows();
    void addPooledRow();
    CatalogRowWidget::Content rowContent(const Core::Json &row) const;
    void placeAddButton();
    // The form's save: checks the texts (a refusal keeps the dialog open) and stores the item.
    QCoro::Task<bool> saveCatalogForm(Core::Ui::FormResult form, std::optional<Core::Json> row,
                                      std::optional<QString> currentPhoto,
                                      std::shared_ptr<QString> inserted);
    QCoro::Task<> saveCatalogItem(Core::Json values, std::optional<Core::Json> row,
                                  std::optional<QString> currentPhoto,
                                  std::optional<QString> newPhoto,
                                  std::shared_ptr<QString> inserted = {});
    QCoro::Task<> deactivateCatalogItem(Core::Json row, QString reason);
    QCoro::Task<> runUpdateItemPhoto(Core::Json row, std::optional<QString> newPhoto,
                                     QString successText);
    void later(std::function<void()> action);
    QString tenant() const;
    bool isManager() const;

    CatalogSection m_section;
    // Shared with the flows that must end after the screen closed (a confirmed delete).
    std::shared_ptr<CatalogRepository> m_repository;
    CatalogServices m_services;

    CatalogSectionRows m_rows;
    IdTextMap m_photos;
    IdTextMap m_names;
    QList<int> m_listed;
    QString m_nameSearch;     // the lower-case search of the last filter
    QList<int> m_nameMatches; // rows whose name holds m_nameSearch
    bool m_loaded = false;
    bool m_rowsChanged = false; // loaded rows not yet shown
    bool m_loadStarted = false;
    int m_loads = 0;

    QLineEdit *m_search = nullptr;
    QPushButton *m_lowStockFilter = nullptr;
    QListView *m_list = nullptr;
    CatalogRowsModel *m_model = nullptr;
    QPushButton *m_addButton = nullptr;
    QMenu *m_menu = nullptr;

    // The row widgets over the rows in view; slot `listed % size` shows listed row `listed`.
    struct PooledRow
    {
        CatalogRowWidget *widget = nullptr;
        int listed = -1;
        int sectionRow = -1;
        int generation = -1;
    };
    QList<PooledRow> m_rowPool;
    int m_listGeneration = 0; // counts the changes of the listed rows
    Core::Ui::ScreenFlow m_loading{this};
    Core::Ui::ScreenFlow m_actions{this};
};

} // namespace Catalog::Ui
