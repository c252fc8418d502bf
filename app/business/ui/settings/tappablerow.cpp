/*
 * Lays an icon and two wrapping labels out inside a push button, so the whole row acts as one
 * button. The button's own text and icon stay empty, so the size questions Qt asks of it are
 * answered from the inner layout instead.
 */
#include "business/ui/settings/tappablerow.h"

#include "core/ui/kit/icons/iconview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Business::Ui {

TappableRow::TappableRow(const QIcon &icon, const QString &title, const QString &subtitle,
                         QWidget *parent)
    : QPushButton(parent)
{
    setFlat(true);
    setAutoDefault(false);
    // The button has no text of its own for a screen reader to announce, so the title and subtitle
    // are given to it here.
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask heightForWidth, and wrapped lines could be
    // cut.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    if (!icon.isNull()) {
        auto *iconView = new Core::Ui::IconView(icon, 20);
        iconView->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(iconView, 0, Qt::AlignVCenter);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    for (const auto &[text, bold] : {std::pair{title, true}, std::pair{subtitle, false}}) {
        auto *label = new QLabel(text);
        label->setObjectName(bold ? u"rowTitle"_s : u"rowSubtitle"_s);
        label->setWordWrap(true);
        label->setProperty("textTone", u"primary"_s);
        // Presses on the text fall through to the button beneath.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (bold) {
            QFont font = label->font();
            font.setWeight(QFont::DemiBold);
            label->setFont(font);
        }
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);
}

QSize TappableRow::sizeHint() const
{
    return layout()->sizeHint();
}

QSize TappableRow::minimumSizeHint() const
{
    return layout()->minimumSize();
}

int TappableRow::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

} // namespace Business::Ui
