#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace Core::Ui {

// The product's mark drawn by code at any size: an open ring, seven fine lines, a centre disc and
// an amber dot in the ring's opening. Lighter teal on dark schemes, darker teal on light ones.
class BrandLogo : public QWidget
{
    Q_OBJECT
public:
    explicit BrandLogo(int size, QWidget *parent = nullptr);

    static QColor markColor(bool dark);
    static QColor accentColor();
    // The ring's stroke width at a given size (10 in the 120-unit design space).
    static double ringStrokeWidth(int size) { return 10.0 * size / 120.0; }
    // The mark on a transparent square (used by the widget and for PNG exports).
    static QImage render(int size, bool dark, qreal devicePixelRatio = 1.0);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
    QPixmap m_cache;
    QColor m_cachedColor;
};

} // namespace Core::Ui
