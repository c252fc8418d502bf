#include "catalog/ui/promotions/promotiontemplatepicker.h"

#include "catalog/promotions/promotioneditor.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

QCoro::Task<std::optional<Core::Json>> pickPromotionTemplate(QWidget *context,
                                                             std::vector<Core::Json> templates)
{
    auto *content = new QWidget;
    content->setObjectName(u"templatePickerContent"_s);
    content->setMinimumWidth(360);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(Core::Ui::makeDialogTitle(u"Nueva promoción"_s, content));
    auto *blank = new QPushButton(u"En blanco"_s, content);
    blank->setIcon(Core::Ui::icon(Core::Ui::Icon::Add, &Core::Ui::ColorScheme::primary, 18));
    blank->setObjectName(u"templateBlank"_s);
    column->addWidget(blank);
    QObject::connect(blank, &QPushButton::clicked, content,
                     [content] { Core::Ui::closeDialogWith(content, -1); });
    auto *heading = new QLabel(u"Plantillas de tu giro"_s, content);
    Core::Ui::setTextRole(heading, Core::Ui::TextRole::TitleSmall);
    column->addWidget(heading);
    for (int i = 0; i < int(templates.size()); ++i) {
        const auto kind = Sale::fromWire<Sale::PromotionKind>(Core::text(templates[i], "tipo"));
        auto *entry = new QPushButton(Core::text(templates[i], "nombre") + u"\n"_s +
                                          (kind ? promotionKindLabel(*kind) : QString()),
                                      content);
        entry->setObjectName(u"template%1"_s.arg(i));
        entry->setStyleSheet(u"text-align: left; padding: 8px 16px;"_s);
        column->addWidget(entry);
        QObject::connect(entry, &QPushButton::clicked, content,
                         [content, i] { Core::Ui::closeDialogWith(content, i); });
    }
    auto shown = Core::Ui::showDialog(context, content,
                                      {.dismissible = true, .name = u"templatePickerDialog"_s});
    const std::optional<QVariant> chosen = co_await shown;
    if (!chosen)
        co_return std::nullopt;
    const int index = chosen->toInt();
    if (index < 0 || index >= int(templates.size()))
        co_return Core::Json::object();
    co_return templates[std::size_t(index)];
}

} // namespace Catalog::Ui
