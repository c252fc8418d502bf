#pragma once

#include "business/expenses/expensebackend.h"
#include "business/ui/expenses/expenselistmodel.h"
#include "core/ui/kit/frame/screenflow.h"
#include "core/ui/kit/page/listscreen.h"

#include <QCoroTask>

class QLabel;
class QPushButton;

namespace Business::Ui {

// What the three expense lists share: a header line with a sum, a sentence while there are no
// rows, one line per row with its picture (tapped: shown large), the amount and a remove mark, a
// button for a new entry, and a reload after every action that reached the backend. A list loads
// when it is first shown; results change it only while it is shown.
class ExpenseListScreen : public Core::Ui::ListScreen
{
    Q_OBJECT
public:
    // The list's state after its last load.
    const ExpenseListModel &list() const { return *m_model; }
    QLabel *header() const { return m_header; }
    QPushButton *addButton() const { return m_add; }
    // How many loads have ended, whether they brought anything or not.
    int finishedLoads() const { return m_finishedLoads; }

    QCoro::Task<> load();

protected:
    // `removeTip` is the remove mark's tooltip.
    ExpenseListScreen(ExpenseBackend expenses, ExpenseListModel::Columns columns,
                      const QString &emptyText, const QString &addText, const QString &removeTip,
                      QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Starts the list's read on `expenses`, the copy of the logic object the load keeps.
    virtual QCoro::Task<ExpenseList> read(ExpenseBackend &expenses) = 0;
    virtual QString headerText() const = 0;
    virtual void edit(const Core::Json &row) = 0;
    virtual void removeRow(const Core::Json &row) = 0;
    virtual void addNew() = 0;

    void showEvent(QShowEvent *event) override;
    void redraw();
    // Runs `action` with its notices, then reloads the list while the screen exists; true when the
    // action succeeded.
    QCoro::Task<bool> runThenReload(QCoro::Task<> action, std::optional<QString> successText = {});
    // Asks `question`; on "Sí", while shown, runs `remove` on the row and reloads.
    QCoro::Task<> removeAfterAsking(QString question, Core::Json row,
                                    QCoro::Task<> (ExpenseBackend::*remove)(Core::Json));

    ExpenseBackend m_expenses;
    Core::Ui::ScreenFlow m_actions{this};

private:
    QCoro::Task<> showPicture(Core::Json row);

    ExpenseListModel *m_model = nullptr;
    QLabel *m_header = nullptr;
    QPushButton *m_add = nullptr;
    Core::Ui::ScreenFlow m_loading{this};
    QString m_removeTip;
    bool m_loadedOnce = false;
    int m_finishedLoads = 0;
};

} // namespace Business::Ui
