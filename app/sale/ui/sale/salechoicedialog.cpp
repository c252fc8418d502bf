/*
 * Builds a dialog with one button per entry and suspends until it closes. A tap closes it with the
 * button's index, which travels back as a QVariant and becomes the coroutine's result.
 */
#include "sale/ui/sale/salechoicedialog.h"

#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Sale {

QCoro::Task<std::optional<int>> chooseFromList(QWidget *context, QString title,
                                               QList<SaleChoice> entries, QString name)
{
    auto *content = new QWidget;
    content->setObjectName(name + u"Content"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(Core::Ui::makeDialogTitle(title, content));
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    for (int i = 0; i < entries.size(); ++i) {
        const SaleChoice &entry = entries.at(i);
        QString text = entry.title;
        if (!entry.subtitle.isEmpty())
            text += u'\n' + entry.subtitle;
        auto *button = new QPushButton(text, list);
        button->setObjectName(u"choice"_s + QString::number(i));
        button->setProperty("role", u"listEntry"_s);
        button->setMinimumHeight(entry.subtitle.isEmpty() ? 44 : 60);
        button->setMinimumWidth(320);
        // The index is captured by value, so each button keeps its own; with content as the
        // context object the connection ends when the dialog's content does.
        QObject::connect(button, &QPushButton::clicked, content,
                         [content, i] { Core::Ui::closeDialogWith(content, i); });
        rows->addWidget(button);
    }
    auto *scroll = new QScrollArea(content);
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // 64 pixels per entry plus 8, capped at 400: three entries give 200, six give 392, and from
    // seven on (456) the cap holds.
    scroll->setMinimumHeight(std::min(400, int(entries.size()) * 64 + 8));
    column->addWidget(scroll);

    auto shown = Core::Ui::showDialog(context, content, {.dismissible = true, .name = name});
    const std::optional<QVariant> result = co_await shown;
    // A dismissal and a result that cannot be read as an int both count as no choice.
    if (!result || !result->canConvert<int>())
        co_return std::nullopt;
    co_return result->toInt();
}

} // namespace Sale
