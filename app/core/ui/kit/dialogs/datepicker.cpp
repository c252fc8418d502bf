#include "core/ui/kit/dialogs/datepicker.h"

#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/widgets/submitonenter.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QDate first, QDate initial, QDate last,
                                           QString helpText)
{
    // A reversed range is turned round, since std::clamp and the calendar need first <= last.
    if (last < first)
        std::swap(first, last);
    // An invalid start counts as `first`. For a range of 1 to 31 March, 15 April opens on 31
    // March.
    initial = std::clamp(initial.isValid() ? initial : first, first, last);

    auto *content = new QWidget;
    content->setObjectName(u"datePickerContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!helpText.isEmpty())
        column->addWidget(makeDialogTitle(helpText, content));
    auto *calendar = new QCalendarWidget(content);
    calendar->setObjectName(u"datePickerCalendar"_s);
    calendar->setLocale(QLocale(QLocale::Spanish, QLocale::Mexico));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    calendar->setMinimumSize(320, 260);
    column->addWidget(calendar);
    QHBoxLayout *row = makeButtonRow();
    QPushButton *cancel =
        addDialogButton(row, u"Cancelar"_s, u"datePickerCancel"_s, false, content);
    QPushButton *accept = addDialogButton(row, u"Aceptar"_s, u"datePickerAccept"_s, true, content);
    column->addLayout(row);
    // The accept button, activating a day and Enter share this one path, so they give the same
    // result.
    const auto choose = [content, calendar] { closeDialogWith(content, calendar->selectedDate()); };
    QObject::connect(cancel, &QPushButton::clicked, content, [content] { closeDialog(content); });
    QObject::connect(accept, &QPushButton::clicked, content, choose);
    QObject::connect(calendar, &QCalendarWidget::activated, content, choose);
    submitOnEnter(choose, content);

    auto shown = showDialog(context, content, {.dismissible = true, .name = u"datePickerDialog"_s});
    const std::optional<QVariant> result = co_await shown;
    // Cancelling or dismissing gives no value. The date is read from the result and not from the
    // calendar, which may be gone by now.
    if (!result || !result->canConvert<QDate>())
        co_return std::nullopt;
    const QDate chosen = result->toDate();
    if (!chosen.isValid())
        co_return std::nullopt;
    co_return chosen;
}

} // namespace Core::Ui
