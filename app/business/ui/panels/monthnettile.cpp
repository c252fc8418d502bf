/*
 * Paints one month as a rounded box with text at fixed heights: the name on top, the net in the
 * middle, income and margin at the bottom. What it shows is settled in the constructor; painting
 * picks the colours from the current scheme each time, so a repaint is enough to follow a new
 * scheme. While loading, a child progress bar takes the place of the net, and painting stops after
 * the name.
 */
#include "business/ui/panels/monthnettile.h"

#include "core/format/money.h"
#include "core/ui/kit/theme/theme.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>

using namespace Qt::StringLiterals;

namespace Business::Ui {

namespace {

constexpr int kPadding = 12;

// The largest pixel size up to `largest` at which `text` fits in `width`.
QFont fitted(QFont font, const QString &text, int width, int largest, int smallest = 9)
{
    // Tries each size in turn: with the defaults and a largest size of 18 it goes 18, 17 and so on
    // down to 9.
    for (int px = largest; px >= smallest; --px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            return font;
    }
    // Nothing fitted, so the font keeps the smallest size tried and the text may still be wider
    // than the space.
    return font;
}

bool dark()
{
    return Core::Ui::currentScheme().dark;
}

} // namespace

// While loading, or when the row isn't a JSON object, the figures are built from an empty object,
// so figures() can be called in every state.
MonthNetTile::MonthNetTile(QString monthName, const Core::Json &row, bool loading, bool future,
                           bool current, QWidget *parent)
    : QWidget(parent), m_name(std::move(monthName)),
      m_figures(loading || !row.is_object() ? Core::Json::object() : row), m_loading(loading),
      m_future(future), m_current(current)
{
    setObjectName(u"monthTile"_s);
    setFixedHeight(height);
    setMinimumWidth(60);
    setAttribute(Qt::WA_Hover);
    if (!m_loading)
        setToolTip(m_figures.tooltip());
    if (m_loading) {
        m_progress = new QProgressBar(this);
        m_progress->setObjectName(u"monthTileProgress"_s);
        // A range from 0 to 0 makes Qt show a busy indicator without a percentage.
        m_progress->setRange(0, 0);
        m_progress->setTextVisible(false);
        m_progress->setFixedHeight(4);
    }
    if (m_future) {
        // The effect applies to the whole tile, child widgets included, so painting needs no case
        // for future months. The widget takes ownership of it.
        auto *fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.4);
        setGraphicsEffect(fade);
    }
}

QColor MonthNetTile::profitColour(bool dark)
{
    return dark ? QColor(0x66, 0xD1, 0x9E) : QColor(0x1E, 0x8E, 0x5A);
}

QColor MonthNetTile::lossColour(bool dark)
{
    return dark ? QColor(0xFF, 0x8A, 0x80) : QColor(0xC6, 0x28, 0x28);
}

QColor MonthNetTile::monthNameColour(bool dark)
{
    return dark ? QColor(0x4F, 0xC3, 0xF7) : QColor(0x02, 0x77, 0xBD);
}

QColor MonthNetTile::borderColour() const
{
    return m_current ? monthNameColour(dark()) : Core::Ui::currentScheme().outline;
}

QColor MonthNetTile::netColour() const
{
    // Checked before the loss, because a month without movement is no loss and would otherwise get
    // the profit colour.
    if (m_figures.isEmpty())
        return Core::Ui::currentScheme().onSurfaceVariant;
    return m_figures.isLoss() ? lossColour(dark()) : profitColour(dark());
}

void MonthNetTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The tile has no layout, so the bar is placed by hand at each resize, within the band from 32
    // to 58 where the net is painted otherwise.
    if (m_progress)
        m_progress->setGeometry(kPadding, 46, width() - 2 * kPadding, 4);
}

void MonthNetTile::paintEvent(QPaintEvent *)
{
    const Core::Ui::ColorScheme &scheme = Core::Ui::currentScheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double border = borderWidth();
    // A pen is centred on its path, so the box is drawn in by half the border, 0.75 for the
    // current month's 1.5; otherwise the outer half would be clipped.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath outline;
    outline.addRoundedRect(box, 12, 12);
    p.fillPath(outline, scheme.surfaceContainer);
    p.strokePath(outline, QPen(borderColour(), border));

    const int inner = width() - 2 * kPadding;
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(monthNameColour(scheme.dark));
    p.drawText(QRect(kPadding, 10, inner, 18), Qt::AlignLeft | Qt::AlignVCenter, m_name);
    if (m_loading)
        return;

    const QString net = m_figures.netText();
    // Shrinks a long amount until it fits between the paddings, starting at 18 pixels.
    p.setFont(fitted(font, net, inner, 18));
    p.setPen(netColour());
    p.drawText(QRect(kPadding, 32, inner, 26), Qt::AlignLeft | Qt::AlignVCenter, net);

    QFont small = this->font();
    small.setBold(false);
    const QString margin = marginText();
    small.setPixelSize(11);
    // The margin is measured first because the income gets what it leaves. In a tile 160 wide,
    // inner is 136; a margin text of 30 and the gap of 6 leave 100 for the income.
    const int marginWidth = QFontMetrics(small).horizontalAdvance(margin);
    p.setFont(small);
    p.setPen(scheme.onSurfaceVariant);
    const QRect bottom(kPadding, 62, inner, 18);
    p.drawText(bottom, Qt::AlignRight | Qt::AlignVCenter, margin);
    const QString income = Core::formatMoney(m_figures.income());
    // Goes down to 8 pixels here, below the default of 9, since the income shares its line with
    // the margin.
    p.setFont(fitted(small, income, inner - marginWidth - 6, 11, 8));
    p.setPen(profitColour(scheme.dark));
    p.drawText(bottom.adjusted(0, 0, -marginWidth - 6, 0), Qt::AlignLeft | Qt::AlignVCenter,
               income);
}

} // namespace Business::Ui
