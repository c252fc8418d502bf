#include "catalog/ui/items/catalogrowwidget.h"

#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/itemphotothumbnail.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

CatalogRowWidget::CatalogRowWidget(const Content &content, const Core::LocalStore *store,
                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"catalogRow"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 8, 6);
    layout->setSpacing(12);

    if (content.lowStock) {
        auto *mark = new QLabel(u"⚠"_s, this);
        mark->setObjectName(u"lowStockMark"_s);
        mark->setProperty("tone", u"warning"_s);
        mark->setFixedWidth(44);
        mark->setAlignment(Qt::AlignCenter);
        layout->addWidget(mark);
    } else if (content.photo) {
        auto *thumbnail = new Core::Ui::ItemPhotoThumbnail(content.photo, 44,
                                                           Core::Ui::PhotoFit::Cover, store, this);
        thumbnail->setCursor(Qt::PointingHandCursor);
        thumbnail->installEventFilter(this);
        m_thumbnail = thumbnail;
        layout->addWidget(thumbnail);
    } else if (content.leadingRoom) {
        // A spacer gets no layout spacing of its own: it takes the gap the mark would have.
        layout->addSpacing(44 + layout->spacing());
    }

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(content.title, this);
    title->setObjectName(u"rowTitle"_s);
    Core::Ui::setTextRole(title, Core::Ui::TextRole::Body);
    texts->addWidget(title);
    auto *subtitle = new QLabel(content.subtitle, this);
    subtitle->setObjectName(u"rowSubtitle"_s);
    Core::Ui::setTextRole(subtitle, Core::Ui::TextRole::BodySmall);
    subtitle->setVisible(!content.subtitle.isEmpty());
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);

    if (content.price) {
        auto *price = new QLabel(*content.price, this);
        price->setObjectName(u"rowPrice"_s);
        Core::Ui::setTextRole(price, Core::Ui::TextRole::TitleSmall);
        layout->addWidget(price);
    }
    if (content.hasMenu) {
        m_menuButton = new QToolButton(this);
        m_menuButton->setObjectName(u"rowMenuButton"_s);
        m_menuButton->setText(u"⋮"_s);
        m_menuButton->setToolTip(u"Opciones"_s);
        m_menuButton->setAutoRaise(true);
        connect(m_menuButton, &QToolButton::clicked, this, &CatalogRowWidget::menuRequested);
        layout->addWidget(m_menuButton);
    }
    // An inactive row is dimmed; its menu stays usable so that it can be activated again.
    if (!content.active) {
        for (QWidget *dimmed :
             {static_cast<QWidget *>(title), static_cast<QWidget *>(subtitle), m_thumbnail}) {
            if (!dimmed)
                continue;
            auto *fade = new QGraphicsOpacityEffect(dimmed);
            fade->setOpacity(0.45);
            dimmed->setGraphicsEffect(fade);
        }
    }
    setProperty("inactive", !content.active);
}

bool CatalogRowWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_thumbnail && event->type() == QEvent::MouseButtonRelease) {
        emit photoTapped();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Catalog::Ui
