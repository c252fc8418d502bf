#pragma once

#include "catalog/promotions/promotioneditor.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QDate>
#include <QWidget>

#include <QCoroTask>

#include <map>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace Core::Ui {
class OutlinedField;
}

namespace Catalog::Ui {

// The form in which a manager writes one promotion. It never talks to the backend: it is given the
// target lists and yields the row content to store, or nothing when cancelled.
class PromotionEditorDialog final : public QWidget
{
    Q_OBJECT
public:
    PromotionEditorDialog(Core::Json initial, PromotionTargetLists lists, QDate today,
                          QWidget *parent = nullptr);

    // Shows the editor as a modal dialog over `context`'s window.
    static QCoro::Task<std::optional<Core::Json>> edit(QWidget *context, Core::Json initial,
                                                       PromotionTargetLists lists, QDate today);

    const PromotionEditorState &state() const { return m_state; }
    // "Guardar": marks the attempt, and closes with the result when nothing fails.
    void save();
    QCoro::Task<> chooseTargets();
    QCoro::Task<> pickPromotionDate(bool start);

private:
    void refresh();
    // The line under a part of the form that shows what its checks say, in the error colour.
    void addProblemLine(PromotionPart part, const QString &name, QVBoxLayout *column);
    // The count field's label names what the kind counts.
    void relabel(Core::Ui::OutlinedField *&field, const QString &label);

    PromotionEditorState m_state;
    PromotionTargetLists m_lists;
    QDate m_today;
    QLineEdit *m_name = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_value = nullptr;
    QLineEdit *m_countN = nullptr;
    QLineEdit *m_countM = nullptr;
    QLineEdit *m_tiers = nullptr;
    Core::Ui::OutlinedField *m_valueField = nullptr;
    Core::Ui::OutlinedField *m_countNField = nullptr;
    Core::Ui::OutlinedField *m_countMField = nullptr;
    Core::Ui::OutlinedField *m_tiersField = nullptr;
    QLabel *m_tiersHelp = nullptr;
    QComboBox *m_scope = nullptr;
    Core::Ui::OutlinedField *m_scopeField = nullptr;
    QPushButton *m_targets = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_end = nullptr;
    QPushButton *m_days[7] = {};
    QCheckBox *m_window = nullptr;
    QWidget *m_windowRow = nullptr;
    QLineEdit *m_from = nullptr;
    QLineEdit *m_to = nullptr;
    QScrollArea *m_scroll = nullptr;
    std::map<PromotionPart, QLabel *> m_problemLines;
    Core::Ui::ScreenFlow m_choosing{this};
};

} // namespace Catalog::Ui
