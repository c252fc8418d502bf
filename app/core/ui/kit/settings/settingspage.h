#pragma once

#include <QWidget>

#include <QCoroTask>

namespace Core::Ui {

// One page of a settings host: it reads its values when it is first shown, writes what is shown on
// "Guardar" and shows what it read again on "Descartar". It says when what it shows differs from
// what it read, so the host offers saving only then.
class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The page's name in the host's list.
    virtual QString title() const = 0;
    // Reads the stored values and shows them.
    virtual QCoro::Task<> load() = 0;
    // Writes the shown values; false when they were not written (the page shows why).
    virtual QCoro::Task<bool> save() = 0;
    // Shows the values that were read again.
    virtual void discard() = 0;

    bool hasChanges() const { return m_changes; }

signals:
    void changesChanged(bool changes);

protected:
    void setHasChanges(bool changes);

private:
    bool m_changes = false;
};

} // namespace Core::Ui
