#pragma once

#include <QObject>

class QWidget;

// Writes "first frame" to standard output once the application's content has first been painted
// in the main window,
// when VENDALIA_REPORT_FIRST_FRAME is set (the start-up benchmark reads it); does nothing
// otherwise.
class FirstFrameReport final : public QObject
{
public:
    static void watch(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
