/*
 * Makes a combo box's popup follow the outline around it, using an event filter on the popup
 * window. Show aligns and masks the popup; Resize only renews the mask.
 */
#include "core/ui/kit/widgets/dropdownpopup.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>

namespace Core::Ui {

namespace {

constexpr int popupRadius = 12;

// Watches the list's popup window: the drop-down sets its geometry just before showing it.
class PopupFitter : public QObject
{
public:
    PopupFitter(QComboBox *dropdown, QWidget *frame) : QObject(dropdown), m_frame(frame) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *popup = qobject_cast<QWidget *>(watched);
        if (popup && m_frame && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
            fit(popup, event->type() == QEvent::Show);
        return false;
    }

private:
    void fit(QWidget *popup, bool place)
    {
        // Only Show moves the popup. If the new width triggers a Resize, that event comes back
        // with `place` false, so the geometry is not set again.
        if (place) {
            QRect g = popup->geometry();
            const QPoint left = m_frame->mapToGlobal(QPoint(0, 0));
            g.setLeft(left.x());
            g.setWidth(m_frame->width());
            popup->setGeometry(g);
        }
        QPainterPath path;
        path.addRoundedRect(QRectF(popup->rect()), popupRadius, popupRadius);
        popup->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }

    // The filter belongs to the drop-down, not to the frame; once the frame is gone this reads
    // null and events pass untouched.
    QPointer<QWidget> m_frame;
};

} // namespace

void fitDropdownPopupToFrame(QComboBox *dropdown, QWidget *frame)
{
    QWidget *popup = dropdown->view()->window(); // the drop-down's own popup container
    popup->installEventFilter(new PopupFitter(dropdown, frame));
}

} // namespace Core::Ui
