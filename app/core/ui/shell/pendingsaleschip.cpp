/*
 * Counts the sales stored for later sending and shows a text about them in a small outlined chip.
 * The count and the widget are independent: the caller reads the one and passes the wording to the
 * other through setText. Colours follow the theme, the label's through restyle and the outline's
 * at each paint.
 */
#include "core/ui/shell/pendingsaleschip.h"

#include "core/store/localstore.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/icons/iconview.h"
#include "core/ui/kit/theme/theme.h"
#include "core/wire.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace Core::Ui {

int pendingOfflineSaleCount(const Core::LocalStore &store)
{
    // A store that yields no list under the key counts as zero, the same as an empty list.
    const std::optional<QStringList> pending =
        store.getTextList(QString::fromLatin1(Core::Wire::pendingSalesKey));
    return pending ? int(pending->size()) : 0;
}

// --- PendingSalesChip ------------------------------------------------------------------------

PendingSalesChip::PendingSalesChip(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"pendingSalesChip"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(6);
    row->addWidget(
        new IconView(icon(Icon::CloudOff, &ColorScheme::onSurfaceVariant, 18), 18, this));
    m_text = new QLabel(this);
    m_text->setObjectName(u"pendingSalesChipText"_s);
    row->addWidget(m_text);
    setFixedHeight(32);
    setToolTip(u"Ventas guardadas en este equipo que se enviarán al recuperar la conexión."_s);
    connect(themeNotifier(), &ThemeNotifier::schemeChanged, this, &PendingSalesChip::restyle);
    restyle();
}

void PendingSalesChip::setText(const QString &text)
{
    m_text->setText(text);
}

QString PendingSalesChip::text() const
{
    return m_text->text();
}

void PendingSalesChip::restyle()
{
    const ColorScheme &c = currentScheme();
    // The colour is written into the style sheet as text, so a scheme change needs a new sheet.
    // The outline reads the scheme while painting and needs just the update below.
    m_text->setStyleSheet(
        u"font-size: 13px; font-weight: 600; color: %1;"_s.arg(cssColor(c.onSurfaceVariant)));
    update();
}

void PendingSalesChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(currentScheme().outlineVariant, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the 1-pixel pen on the outermost pixels; on the bare rectangle
    // half of the line would be cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace Core::Ui
