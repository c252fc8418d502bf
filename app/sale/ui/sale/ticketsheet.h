#pragma once

#include "sale/selling/salelayout.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace Sale {

// The ticket on narrow screens: a sheet anchored to the bottom with a grab handle. A tap opens or
// closes it, a drag follows the finger, a fast release goes all the way; taps and flings animate.
class TicketSheet final : public QWidget
{
    Q_OBJECT

public:
    explicit TicketSheet(QWidget *content, QWidget *parent = nullptr);

    double fraction() const { return m_fraction; }
    void setFraction(double fraction, bool animate);
    // The screen height the fractions refer to.
    void setScreenHeight(int height);
    const SheetFractions &fractions() const { return m_fractions; }
    // Beside the catalog on wide screens: no handle, no rounded top, no shadow.
    void setDocked(bool docked);
    bool docked() const { return m_docked; }

signals:
    // The sheet's height changed; the screen lays it out again.
    void fractionChanged(double fraction);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void finishAnimation();

    QWidget *m_handle;
    QVariantAnimation *m_animation;
    SheetFractions m_fractions;
    int m_height = 0;
    double m_fraction = 0.5;
    bool m_pressed = false;
    bool m_dragged = false;
    QPointF m_last;
    QPointF m_start;
    QElapsedTimer m_moveTimer;
    double m_velocity = 0;
    bool m_docked = false;
};

} // namespace Sale
