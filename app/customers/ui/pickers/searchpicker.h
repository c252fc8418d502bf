#pragma once

#include "core/json/row.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Customers::Ui {

// The names and sizes of one picker's frame.
struct SearchPickerLook
{
    QString name;       // the content's object name
    QString title;      // the dialog's title
    QString searchHint; // the search field's label
    QString searchName; // the search field's object name
    QString cancelName; // the "Cancelar" button's object name
    QSize area;         // the area holding the search field and what is listed under it
};

// The frame the pickers share: a title, the search field with a search icon in front (it has the
// keyboard focus once the dialog is up), the picker's own list under it, and a button row that
// starts with "Cancelar". The picker closes with the chosen row put into `chosen`.
class SearchPicker : public QWidget
{
    Q_OBJECT
public:
    SearchPicker(const SearchPickerLook &look, std::shared_ptr<std::optional<Core::Json>> chosen,
                 QWidget *parent = nullptr);

    // How many searches have ended (answered, failed or dropped as outdated).
    int finishedSearches() const { return m_finishedSearches; }
    // Closes the dialog with `row`; a second pick (a double tap) does nothing, so it never closes
    // the dialog that lies under the picker.
    void choose(const Core::Json &row);

protected:
    QLineEdit *searchField() const { return m_search; }
    // Where the picker puts its list, under the search field.
    QVBoxLayout *area() const { return m_area; }
    // A button after "Cancelar"; typing stays in the search field.
    QPushButton *addButton(const QString &text, const QString &name);

    // Runs one search started by the picker: its rows reach showFound() only when no newer search
    // was started meanwhile and the dialog is still shown, so a slow answer for "ab" cannot
    // replace the one for "abc". A failed search keeps what is listed, without a notice.
    QCoro::Task<> runSearch(QCoro::Task<Core::Json> searching);
    virtual void showFound(Core::Json rows);

private:
    std::shared_ptr<std::optional<Core::Json>> m_chosen;
    Core::Ui::ScreenFlow m_searches{this};
    int m_finishedSearches = 0;
    QLineEdit *m_search = nullptr;
    QVBoxLayout *m_area = nullptr;
    QHBoxLayout *m_buttons = nullptr;
};

// Shows `content` over `context` as the modal dialog `dialogName` and completes, when it closes,
// with the row it chose, or with nothing (cancelled or dismissed). Never fails.
QCoro::Task<std::optional<Core::Json>>
showSearchPicker(QWidget *context, SearchPicker *content,
                 std::shared_ptr<std::optional<Core::Json>> chosen, QString dialogName);

} // namespace Customers::Ui
