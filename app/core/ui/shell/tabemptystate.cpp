/*
 * Builds a placeholder page for a tab: its icon, its label and a fixed sentence, centred in the
 * space given.
 */
#include "core/ui/shell/tabemptystate.h"

#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/icons/iconview.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/shell/shelldestination.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace Core::Ui {

// The page comes back without a parent, so the caller has to take ownership; the widgets inside
// belong to the page.
QWidget *makeTabEmptyState(const Core::HomeTab &tab)
{
    const ColorScheme &c = currentScheme();
    auto *page = new QWidget;
    page->setObjectName(u"tabEmptyState"_s);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // This stretch and the equal one at the end keep the content in the vertical middle.
    column->addStretch(1);
    column->addWidget(
        new IconView(icon(tabIcon(tab.icon), &ColorScheme::onSurfaceVariant, 48), 48, page), 0,
        Qt::AlignHCenter);
    auto *title = new QLabel(tab.label, page);
    title->setObjectName(u"tabEmptyTitle"_s);
    setTextRole(title, TextRole::TitleSmall);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto *sentence = new QLabel(u"Esta sección estará disponible pronto."_s, page);
    sentence->setObjectName(u"tabEmptyText"_s);
    setTextRole(sentence, TextRole::Body);
    sentence->setStyleSheet(u"color: %1;"_s.arg(cssColor(c.onSurfaceVariant)));
    // The style sheet holds a fixed colour and must be written again when the scheme changes. With
    // the label as context, the connection ends when the label is destroyed.
    QObject::connect(themeNotifier(), &ThemeNotifier::schemeChanged, sentence, [sentence] {
        sentence->setStyleSheet(u"color: %1;"_s.arg(cssColor(currentScheme().onSurfaceVariant)));
    });
    sentence->setAlignment(Qt::AlignCenter);
    sentence->setWordWrap(true);
    // Added without an alignment so that it gets the column's whole width to wrap in.
    column->addWidget(sentence);
    column->addStretch(1);
    return page;
}

} // namespace Core::Ui
