#pragma once

#include "core/ui/kit/page/page.h"

#include <QMargins>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QLineEdit;
class QListView;
class QProgressBar;
class QModelIndex;
class QStackedWidget;

namespace Core::Ui {

// The one way to show a list: a page whose body is a search row, optional lines under it, the
// list view over a model drawn by a delegate, and in its place while the model has no rows an
// empty state; also a progress sign until the first answer and a sentence when it failed. A tap
// on a row emits rowActivated(); the refresh button and F5 emit refreshRequested().
class ListScreen : public Page
{
    Q_OBJECT
public:
    // The view draws `model` with `delegate` (none: one made later on the view); the screen takes
    // those that have no parent.
    ListScreen(QAbstractItemModel *model, QAbstractItemDelegate *delegate,
               QWidget *parent = nullptr);

    // The search field at the start of the top row, with its floating `label`.
    QLineEdit *addSearch(const QString &label, const QString &objectName);
    QLineEdit *searchField() const { return m_search; }
    // A refresh button at the end of the top row; it and F5 emit refreshRequested().
    QToolButton *addRefresh(const QString &objectName);
    // Any other control of the top row (a sort menu), after the search.
    void addTool(QWidget *widget);
    void addToolSpacing(int pixels);
    // A line between the top row and the list (filter chips, a summary).
    void addHeader(QWidget *widget);

    QListView *view() const { return m_view; }
    void setListMargins(const QMargins &margins);

    // What shows in place of the list while the model has no rows; without it the empty list shows.
    void setEmptyState(Icon icon, const QString &text);
    void setEmptyText(const QString &text);
    QString emptyText() const;
    QLabel *emptyLabel() const { return m_emptyText; }
    QLabel *failureLabel() const { return m_failure; }
    void addEmptyAction(QWidget *widget);
    bool showsEmptyState() const;

    // The page while nothing has arrived yet, after a read failed, and with its rows.
    void showLoading();
    void showFailure(const QString &sentence);
    void showRows();
    // The running line over the rows while a read is under way (the rows stay usable).
    void setReading(bool reading);

    // The floating action, with room under the last row so that it never covers it.
    QToolButton *setFloatingAction(Icon icon, const QString &tooltip,
                                   const QString &objectName) override;

signals:
    void searchChanged(const QString &text);
    void refreshRequested();
    void rowActivated(const QModelIndex &index);

private:
    void updateEmptyState();

    QAbstractItemModel *m_model;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_failure = nullptr;
    QVBoxLayout *m_column = nullptr;
    QHBoxLayout *m_top = nullptr;
    int m_headerIndex = 1;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_listOrEmpty = nullptr;
    QProgressBar *m_readingLine = nullptr;
    QListView *m_view = nullptr;
    QWidget *m_empty = nullptr;
    QVBoxLayout *m_emptyColumn = nullptr;
    QWidget *m_emptyIcon = nullptr;
    QLabel *m_emptyText = nullptr;
    bool m_hasEmptyState = false;
};

} // namespace Core::Ui
