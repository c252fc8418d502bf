/*
 * Builds the sheet's content, shows it as a dialog and turns the way it was closed into a word for
 * the caller. Each action button closes the dialog with its own value, and the coroutine waits for
 * that value. Nothing is changed on the appointment here; acting on the answer is left to the
 * caller.
 */
#include "customers/ui/agenda/appointmentsheet.h"

#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "customers/agenda/agendarules.h"
#include "customers/wire.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

QCoro::Task<std::optional<QString>> showAppointmentSheet(QWidget *context, Core::Json appointment)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The service is an object nested in the row. If it is missing or null, the title stays empty
    // instead of the lookup failing.
    const auto service = appointment.find(Wire::servicios);
    const QString serviceName = service != appointment.end() && service->is_object()
                                    ? Core::text(*service, Wire::nombre)
                                    : QString();
    column->addWidget(Core::Ui::makeDialogTitle(serviceName, content));
    auto *info = new QLabel(appointmentSheetText(appointment), content);
    info->setObjectName(u"appointmentInfo"_s);
    info->setWordWrap(true);
    info->setMinimumWidth(320);
    Core::Ui::setTextTone(info, Core::Ui::TextTone::Variant);
    column->addWidget(info);
    if (isActiveAppointment(appointment)) {
        // The middle text is both the answer given to the caller and the end of the button's
        // object name, as in "sheet_cobrar". Changing one changes both.
        const std::tuple<QString, QString, Core::Ui::Icon> entries[] = {
            {u"Cobrar"_s, u"cobrar"_s, Core::Ui::Icon::Payments},
            {u"Reprogramar"_s, u"reprogramar"_s, Core::Ui::Icon::Schedule},
            {u"No asistió"_s, u"no_show"_s, Core::Ui::Icon::PersonOff},
            {u"Cancelar cita"_s, u"cancelada"_s, Core::Ui::Icon::Cancel}};
        for (const auto &[label, value, glyph] : entries) {
            auto *button = new QPushButton(label, content);
            button->setIcon(Core::Ui::icon(glyph, &Core::Ui::ColorScheme::onSurfaceVariant));
            button->setObjectName(u"sheet_"_s + value);
            button->setProperty("role", u"listEntry"_s);
            button->setMinimumHeight(44);
            // The value is copied into the handler because the entries array is gone by the time a
            // button can be clicked.
            QObject::connect(button, &QPushButton::clicked, content,
                             [content, v = value] { Core::Ui::closeDialogWith(content, v); });
            column->addWidget(button);
        }
    }
    auto shown = Core::Ui::showDialog(context, content,
                                      {.dismissible = true, .name = u"appointmentSheet"_s});
    const std::optional<QVariant> chosen = co_await shown;
    // Closing the sheet without an action carries no text, and that counts as no choice.
    if (!chosen || !chosen->canConvert<QString>())
        co_return std::nullopt;
    co_return chosen->toString();
}

} // namespace Customers::Ui
