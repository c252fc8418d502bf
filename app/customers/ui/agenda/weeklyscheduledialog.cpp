/*
 * Edits a weekly schedule in a dialog: day chips switch their day on or off, and two buttons each
 * open a small form for a time. The handlers share one WeeklySchedule and write to it as soon as
 * the user changes something. The returned bool only tells how the dialog was closed. After false
 * the schedule still holds the changes made so far, so a caller that needs the old values has to
 * keep its own copy.
 */
#include "customers/ui/agenda/weeklyscheduledialog.h"

#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/widgets/submitonenter.h"

#include <QLabel>

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

namespace {

// The position is the day number the schedule uses, with 0 for Sunday; Qt's own numbering has
// Sunday as 7.
const QString kDayNames[] = {u"Dom"_s, u"Lun"_s, u"Mar"_s, u"Mié"_s, u"Jue"_s, u"Vie"_s, u"Sáb"_s};

// The time typed as "HH:MM" in a small form, or nothing when it was cancelled or is no time.
QCoro::Task<std::optional<QTime>> pickScheduleTime(QWidget *context, QString help, QTime current)
{
    Core::Ui::FormOptions options;
    options.submitLabel = u"Listo"_s;
    // The text in help also names the field, and the answer is looked up below by that same text,
    // so the two must stay equal.
    auto asking =
        Core::Ui::showFormDialog(context, help, {{help, scheduleTimeText(current)}}, options);
    const std::optional<Core::Ui::FormResult> answer = co_await asking;
    if (!answer)
        co_return std::nullopt;
    // The hour may have one or two digits: "9:05" gives 09:05, while "25:00" or a bare "9" gives
    // an invalid time and so leaves the schedule as it was.
    const QTime time = QTime::fromString(answer->value(help), u"H:mm"_s);
    if (!time.isValid())
        co_return std::nullopt;
    co_return time;
}

} // namespace

QCoro::Task<bool> showWeeklyScheduleDialog(QWidget *context, QString resourceName,
                                           std::shared_ptr<WeeklySchedule> schedule)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(Core::Ui::makeDialogTitle(u"Horario de "_s + resourceName, content));
    auto *days = new QHBoxLayout;
    days->setSpacing(6);
    for (int day = 0; day < 7; ++day) {
        auto *chip = new QPushButton(kDayNames[day], content);
        chip->setObjectName(u"day"_s + QString::number(day));
        chip->setCheckable(true);
        chip->setChecked(schedule->days.contains(day));
        chip->setProperty("role", u"chip"_s);
        // Connected after the first setChecked, so showing the stored days does not write them
        // back through setDay.
        QObject::connect(chip, &QPushButton::toggled, content,
                         [schedule, day](bool on) { schedule->setDay(day, on); });
        days->addWidget(chip);
    }
    column->addLayout(days);
    auto *times = new QHBoxLayout;
    auto *opens = new QPushButton(content);
    opens->setObjectName(u"opensButton"_s);
    auto *closes = new QPushButton(content);
    closes->setObjectName(u"closesButton"_s);
    // The buttons are created without text; this sets both labels from the schedule, once now and
    // again after each change of a time.
    const auto relabel = [opens, closes, schedule] {
        opens->setText(u"Abre "_s + scheduleTimeText(schedule->opens));
        closes->setText(u"Cierra "_s + scheduleTimeText(schedule->closes));
    };
    relabel();
    QPointer<QWidget> dialog(content);
    // Each time button asks its own time and writes it into its field of the schedule.
    const auto askTime = [dialog, schedule, relabel](QTime WeeklySchedule::*field, QString help) {
        return [dialog, schedule, relabel, field, help] {
            // The coroutine is a lambda without captures that gets everything as parameters.
            // Parameters are copied into the coroutine's frame, whereas captures would stay in the
            // closure, which dies with the button's connection while the form may still be open.
            [](QPointer<QWidget> dialog, std::shared_ptr<WeeklySchedule> schedule,
               std::function<void()> relabel, QTime WeeklySchedule::*field,
               QString help) -> QCoro::Task<> {
                auto picking = pickScheduleTime(dialog, help, (*schedule).*field);
                const std::optional<QTime> time = co_await picking;
                // The dialog may have been closed while the time form was open. relabel would then
                // touch deleted buttons, so neither the schedule nor the labels are changed.
                if (time && dialog) {
                    (*schedule).*field = *time;
                    relabel();
                }
            }(dialog, schedule, relabel, field, help);
        };
    };
    QObject::connect(opens, &QPushButton::clicked, content,
                     askTime(&WeeklySchedule::opens, u"Abre a las"_s));
    QObject::connect(closes, &QPushButton::clicked, content,
                     askTime(&WeeklySchedule::closes, u"Cierra a las"_s));
    times->addWidget(opens);
    times->addWidget(closes);
    column->addLayout(times);
    QHBoxLayout *buttons = Core::Ui::makeButtonRow();
    QPushButton *cancel =
        Core::Ui::addDialogButton(buttons, u"Cancelar"_s, u"cancelButton"_s, false, content);
    QPushButton *save =
        Core::Ui::addDialogButton(buttons, u"Guardar"_s, u"saveButton"_s, true, content);
    QObject::connect(cancel, &QPushButton::clicked, content,
                     [content] { Core::Ui::closeDialogNo(content); });
    QObject::connect(save, &QPushButton::clicked, content,
                     [content] { Core::Ui::closeDialogYes(content); });
    column->addLayout(buttons);
    Core::Ui::submitOnEnter([content] { Core::Ui::closeDialogYes(content); }, content, false);

    auto shown = Core::Ui::showDialog(context, content,
                                      {.dismissible = true, .name = u"weeklyScheduleDialog"_s});
    const std::optional<QVariant> answer = co_await shown;
    // A dialog that was dismissed brings no value, so the optional is tested before it is read.
    co_return answer && answer->toBool();
}

} // namespace Customers::Ui
