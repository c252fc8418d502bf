/*
 * Builds the parts of a list row once and refills them through setContent, which changes texts,
 * visibility, dimming and the width of the leading space. Mark, photo and spacer share the leading
 * place, and at most one of them takes room at a time. Taps leave as signals that do not say which
 * item they concern: the widget does not know its row, so the owner has to keep track of it.
 */
#include "catalog/ui/items/catalogrowwidget.h"

#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/icons/iconview.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/itemphotothumbnail.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

namespace {

// The mark, the photo and the empty room all use this width, which is what keeps the texts of
// different rows in line.
constexpr int kLeadingSize = 44;

} // namespace

CatalogRowWidget::CatalogRowWidget(const Core::LocalStore *store, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"catalogRow"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 8, 6);
    layout->setSpacing(12);

    m_mark = new Core::Ui::IconView(
        Core::Ui::icon(Core::Ui::Icon::Warning, &Core::Ui::ColorScheme::onSurface, 16), 16, this);
    m_mark->setObjectName(u"lowStockMark"_s);
    m_mark->setFixedWidth(kLeadingSize);
    layout->addWidget(m_mark);
    m_thumbnail = new Core::Ui::ItemPhotoThumbnail(std::nullopt, kLeadingSize,
                                                   Core::Ui::PhotoFit::Cover, store, this);
    m_thumbnail->setCursor(Qt::PointingHandCursor);
    // eventFilter turns a release on the photo into photoTapped.
    m_thumbnail->installEventFilter(this);
    layout->addWidget(m_thumbnail);
    m_room = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout->addSpacerItem(m_room);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(u"rowTitle"_s);
    Core::Ui::setTextRole(m_title, Core::Ui::TextRole::Body);
    texts->addWidget(m_title);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(u"rowSubtitle"_s);
    Core::Ui::setTextRole(m_subtitle, Core::Ui::TextRole::BodySmall);
    texts->addWidget(m_subtitle);
    layout->addLayout(texts, 1);

    m_price = new QLabel(this);
    m_price->setObjectName(u"rowPrice"_s);
    Core::Ui::setTextRole(m_price, Core::Ui::TextRole::TitleSmall);
    layout->addWidget(m_price);
    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(u"rowMenuButton"_s);
    m_menuButton->setIcon(
        Core::Ui::icon(Core::Ui::Icon::MoreVert, &Core::Ui::ColorScheme::onSurface, 20));
    m_menuButton->setToolTip(u"Opciones"_s);
    m_menuButton->setAutoRaise(true);
    connect(m_menuButton, &QToolButton::clicked, this, &CatalogRowWidget::menuRequested);
    layout->addWidget(m_menuButton);

    // An inactive row is dimmed; its menu stays usable so that it can be activated again.
    for (QWidget *dimmed : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_subtitle),
                            static_cast<QWidget *>(m_thumbnail)}) {
        // Each widget owns its effect through setGraphicsEffect, and m_fades only points to it.
        // The effects are made once and later just switched on or off.
        auto *fade = new QGraphicsOpacityEffect(dimmed);
        fade->setOpacity(0.45);
        fade->setEnabled(false);
        dimmed->setGraphicsEffect(fade);
        m_fades << fade;
    }
}

void CatalogRowWidget::setContent(const Content &content)
{
    // Low stock wins over the photo: an item with both shows only the mark.
    const bool photo = !content.lowStock && content.photo.has_value();
    m_mark->setVisible(content.lowStock);
    m_thumbnail->setVisible(photo);
    // A row filled again with the photo it already holds does not set it anew.
    if (photo && m_thumbnail->reference() != content.photo)
        m_thumbnail->setReference(content.photo);
    // A spacer gets no layout spacing of its own: it takes the gap the mark would have.
    const int room =
        !content.lowStock && !photo && content.leadingRoom ? kLeadingSize + layout()->spacing() : 0;
    // With room wanted but neither mark nor photo, the spacer is 44 + 12 = 56 pixels wide, as much
    // as a mark and the gap after it.
    if (m_room->sizeHint().width() != room) {
        m_room->changeSize(room, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        // changeSize does not tell the layout; without this the texts would stay where the old
        // width put them.
        layout()->invalidate();
    }
    m_title->setText(content.title);
    m_subtitle->setText(content.subtitle);
    m_subtitle->setVisible(!content.subtitle.isEmpty());
    m_price->setText(content.price.value_or(QString()));
    m_price->setVisible(content.price.has_value());
    m_menuButton->setVisible(content.hasMenu);
    for (QGraphicsOpacityEffect *fade : std::as_const(m_fades))
        fade->setEnabled(!content.active);
    setProperty("inactive", !content.active);
}

bool CatalogRowWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_thumbnail && event->type() == QEvent::MouseButtonRelease) {
        // The release ends here and does not reach the thumbnail; other events take their usual
        // way.
        emit photoTapped();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Catalog::Ui
