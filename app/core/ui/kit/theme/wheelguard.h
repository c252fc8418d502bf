#pragma once

#include <QObject>

class QWidget;

namespace Core::Ui {

// Keeps the wheel from changing a drop-down or a number box that the user did not pick: without the
// keyboard focus such a control passes the wheel to the scrolling form around it, so scrolling a
// form past its fields never changes a value. Watches the whole program once installed.
class WheelGuard final : public QObject
{
    Q_OBJECT
public:
    explicit WheelGuard(QObject *parent = nullptr);

    // Installs the one guard of the program (safe to call more than once).
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace Core::Ui
