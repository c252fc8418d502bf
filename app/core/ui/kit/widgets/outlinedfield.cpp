/*
 * Wraps an editor widget in a painted outline whose top edge is broken by a small label. The
 * layout places the editor, while paintEvent() draws frame and label from what it reads at that
 * moment: focus, hover, error, enabled state and current scheme. A change of that state therefore
 * only has to request a repaint. The label's height feeds the layout margin, the size hints and
 * the painted box alike, so these must stay in step.
 */
#include "core/ui/kit/widgets/outlinedfield.h"

#include <QVBoxLayout>

#include <QLineEdit>

#include "core/ui/kit/theme/theme.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {
constexpr int paddingX = 16;
constexpr int paddingY = 12;
constexpr double radius = 28.0;
constexpr int labelGap = 4;
constexpr int labelX = 20;    // where the label's gap begins, clear of the rounded corner
constexpr int rowHeight = 32; // the editor's row, tall enough for a trailing icon button

// True while the keyboard focus is in `editor`. A parent's focusWidget() keeps naming the last
// focused child after the focus left it, so the application's focus widget decides.
bool holdsFocus(const QWidget *editor)
{
    const QWidget *focus = QApplication::focusWidget();
    // isAncestorOf() also accepts the widget itself, so this works for a plain line edit and for
    // an editor with inner widgets.
    return focus && editor->isAncestorOf(focus);
}
} // namespace

OutlinedField::OutlinedField(const QString &label, QWidget *editor, QWidget *parent)
    : QWidget(parent), m_label(label), m_editor(editor)
{
    setObjectName(u"outlinedField"_s);
    // Repaints on mouse enter and leave, which paintEvent() needs for its underMouse() colour.
    setAttribute(Qt::WA_Hover);
    m_row = new QHBoxLayout(this);
    // The outline's top edge runs through the middle of the label, so the editor's padding starts
    // half a label height down.
    m_row->setContentsMargins(paddingX, labelHeight() / 2 + paddingY, paddingX - 4, paddingY);
    m_row->setSpacing(4);
    editor->setParent(this);
    m_row->addWidget(editor, 1);
    // Focus events go to the editor, not to this widget; the filter sees them there and repaints
    // the outline.
    editor->installEventFilter(this);
    setFocusProxy(editor);
    setAccessibleName(label);
    // Every field has the same height whatever it holds, and keeps it when a crowded column
    // would squeeze it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void OutlinedField::setTrailing(QWidget *widget)
{
    widget->setParent(this);
    m_row->addWidget(widget, 0, Qt::AlignVCenter);
}

void OutlinedField::setError(bool error)
{
    if (m_error == error)
        return;
    m_error = error;
    update();
}

QFont OutlinedField::labelFont() const
{
    QFont f = font();
    f.setPixelSize(12);
    return f;
}

int OutlinedField::labelHeight() const
{
    return QFontMetrics(labelFont()).height();
}

QSize OutlinedField::sizeHint() const
{
    QSize s = QWidget::sizeHint();
    s.setWidth(std::max(s.width(), 200));
    s.setHeight(fieldHeight());
    return s;
}

QSize OutlinedField::minimumSizeHint() const
{
    QSize s = QWidget::minimumSizeHint();
    s.setHeight(fieldHeight());
    return s;
}

// Half the label, both paddings and the tallest widget of the row, at least 32. With a label 15 px
// high and no taller widget: 7 + 24 + 32 = 63.
int OutlinedField::fieldHeight() const
{
    int row = std::max(rowHeight, m_editor->sizeHint().height());
    for (int i = 0; i < m_row->count(); ++i)
        if (QWidget *w = m_row->itemAt(i)->widget(); w && w != m_editor)
            row = std::max(row, w->sizeHint().height());
    return labelHeight() / 2 + 2 * paddingY + row;
}

bool OutlinedField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void OutlinedField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

void OutlinedField::paintEvent(QPaintEvent *)
{
    const ColorScheme &c = currentScheme();
    const bool focused = holdsFocus(m_editor);
    const bool hovered = underMouse();
    // Later blocks override earlier ones: disabled beats error, error beats focus, and focus beats
    // hover.
    QColor line = focused ? c.primary : (hovered ? c.onSurface : c.outline);
    QColor labelColor = focused ? c.primary : c.onSurfaceVariant;
    if (m_error) {
        line = c.error;
        labelColor = c.error;
    }
    if (!isEnabled()) {
        line = c.onSurface;
        line.setAlphaF(0.12f);
        labelColor = c.onSurface;
        labelColor.setAlphaF(0.38f);
    }
    const double width = focused ? 2.0 : 1.0;
    const int top = labelHeight() / 2;
    // Inset by half the pen, so the stroke is not cut at the widget's edge. A 63 px field with a
    // 15 px label and a 1 px pen gets a box 55 px high, which caps the corner radius at 27.5.
    const QRectF box = QRectF(rect()).adjusted(width / 2, top + width / 2, -width / 2, -width / 2);
    const double r = std::min(radius, box.height() / 2);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm(labelFont());
    const int textWidth = fm.horizontalAdvance(m_label);

    // The outline, with the gap for the label cut out of its top edge.
    p.save();
    QPainterPath clip;
    clip.addRect(QRectF(rect()));
    // With odd-even filling, the area covered by both rectangles falls outside the clip. A label
    // 40 px wide leaves x = 16 to 64 undrawn.
    if (!m_label.isEmpty())
        clip.addRect(QRectF(labelX - labelGap, 0, textWidth + 2 * labelGap, top + width + 1));
    clip.setFillRule(Qt::OddEvenFill);
    p.setClipPath(clip);
    p.setPen(QPen(line, width));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, r, r);
    p.restore();

    if (!m_label.isEmpty()) {
        p.setFont(labelFont());
        p.setPen(labelColor);
        p.drawText(QRectF(labelX, 0, textWidth + 1, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   m_label);
    }
}

// The field comes back without a parent, so the caller must place it in a layout or own it.
OutlinedField *outlinedFieldDecoration(const QString &label, QWidget *editor)
{
    return new OutlinedField(label, editor);
}

QLineEdit *addOutlinedLine(QVBoxLayout *column, const QString &label, const QString &name,
                           const QString &value, QWidget *parent)
{
    auto *edit = new QLineEdit(value, parent);
    edit->setObjectName(name);
    column->addWidget(outlinedFieldDecoration(label, edit));
    return edit;
}

} // namespace Core::Ui
