/*
 * Builds the clickable row that shows one article, and the subtitle text the inventory list gives
 * it. The constructor puts thumbnail, name over subtitle, and price into one horizontal layout,
 * which addTrailing() extends on the right and sizeHint() measures. Mouse events pass through the
 * texts to the row button, while a thumbnail with a picture keeps its own, so that a caller can
 * watch it through picture().
 */
#include "catalog/ui/equipment/articlerow.h"

#include "core/format/money.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/itemphotothumbnail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

QString inventorySubtitle(const EquipmentArticle &article)
{
    // Collecting the parts first puts separators only between texts that exist: brand "Norte",
    // quantity 2 and no notes give "Norte · Cantidad 2".
    QStringList parts;
    if (const QString brand = Core::text(article, "marca"); !brand.isEmpty())
        parts << brand;
    parts << u"Cantidad "_s + Core::text(article, "cantidad");
    if (const QString notes = Core::text(article, "notas"); !notes.isEmpty())
        parts << notes;
    return parts.join(u" · "_s);
}

ArticleRow::ArticleRow(const EquipmentArticle &article, int pictureSize, const QString &subtitle,
                       const Core::LocalStore *store, QWidget *parent)
    : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    setFlat(true);
    Core::Ui::setButtonKind(this, Core::Ui::ButtonKind::Text);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(12, 8, 12, 8);
    m_row->setSpacing(12);
    auto *thumbnail = new Core::Ui::ItemPhotoThumbnail(articlePicture(article), pictureSize,
                                                       Core::Ui::PhotoFit::Cover, store, this);
    thumbnail->setObjectName(u"articleThumbnail"_s);
    if (articlePicture(article))
        m_picture = thumbnail;
    m_row->addWidget(thumbnail);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(Core::text(article, "nombre"), this);
    title->setObjectName(u"articleTitle"_s);
    Core::Ui::setTextRole(title, Core::Ui::TextRole::TitleSmall);
    auto *sub = new QLabel(subtitle, this);
    sub->setObjectName(u"articleSubtitle"_s);
    sub->setWordWrap(true);
    sub->setMaximumHeight(sub->fontMetrics().lineSpacing() * 2);
    Core::Ui::setTextRole(sub, Core::Ui::TextRole::BodySmall);
    texts->addWidget(title);
    texts->addWidget(sub);
    m_row->addLayout(texts, 1);
    auto *price = new QLabel(Core::formatMoney(Core::number(article, "precio")), this);
    price->setObjectName(u"articlePrice"_s);
    m_row->addWidget(price);
    for (QLabel *label : {title, sub, price})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // With no picture to open, a click on the thumbnail has to fall through to the row like one on
    // the texts.
    if (!m_picture)
        thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ArticleRow::addTrailing(QWidget *widget)
{
    m_row->addWidget(widget);
}

QSize ArticleRow::sizeHint() const
{
    // QPushButton sizes itself from its own text and icon, which are unset here, so the layout has
    // to supply the size.
    return m_row->sizeHint();
}

} // namespace Catalog::Ui
