#pragma once

#include "core/async/completion.h"

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QStackedLayout;

namespace Core::Ui {

// The stack of pages inside the main window: the home at the bottom, pushed pages above it, the top
// one shown. A pushed page can be awaited; the await yields the value the page was popped with, or
// nothing when it was closed any other way (pop to the first page, deleted, navigator gone).
class Navigator : public QWidget
{
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // Replaces the home (the old one is deleted); pushed pages stay above it.
    void setHome(QWidget *page);
    QWidget *home() const;
    // The page on top (the home when nothing is pushed).
    QWidget *currentPage() const;
    // The number of pushed pages above the home.
    int pushedCount() const;

    // Shows `page` (taking ownership) above the others; resolves when it is closed.
    QCoro::Task<std::optional<QVariant>> push(QWidget *page);
    // Closes the top pushed page with `result`; false when only the home is left.
    bool pop(QVariant result = {});
    // Closes the pushed page `page` and every page above it.
    void popTo(QWidget *page);
    // Closes every open dialog and every pushed page; their awaits resolve as dismissed.
    void popToFirst();

    // The navigator whose page holds `widget`, or nothing.
    static Navigator *of(const QWidget *widget);

signals:
    // Emitted before popToFirst() closes anything, so the frame can close its dialogs first.
    void aboutToPopToFirst();
    void currentPageChanged(QWidget *page);

private:
    struct Entry
    {
        QPointer<QWidget> page;
        Completion<std::optional<QVariant>> done;
    };
    void addEntry(QWidget *page, Completion<std::optional<QVariant>> done);
    void closeEntryAt(int index, std::optional<QVariant> result);
    void pageDestroyed(QObject *page);

    QStackedLayout *m_stack = nullptr;
    QPointer<QWidget> m_home;
    QList<Entry> m_pushed;
};

// Marks a page or dialog that is closing (deleted later): a widget inside it no longer counts as
// shown.
void markClosed(QWidget *widget);
bool isMarkedClosed(const QWidget *widget);

} // namespace Core::Ui
