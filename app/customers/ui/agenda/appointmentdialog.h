#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "core/ui/kit/frame/screenflow.h"
#include "customers/agenda/agendabackend.h"
#include "customers/agenda/bookingrules.h"

#include <QDate>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QCheckBox;
class QVBoxLayout;

namespace Customers::Ui {

// What the appointment dialog is opened with: a new appointment, or the move of one (its
// service and customer given).
struct AppointmentDialogInputs
{
    Core::SharedBusinessSession session;
    Core::Json services;
    QDate day;
    std::optional<QString> movedServiceId;
    std::optional<Core::Json> movedCustomer;
    std::function<QCoro::Task<std::optional<Core::Json>>(QWidget *context)> pickCustomer;
};

// The content of "Nueva cita" / "Reprogramar cita": service, customer, notes, deposit switch (new
// mode), the day with its arrows and the free slots; a tapped slot closes it with the choice.
class AppointmentDialog final : public QWidget
{
    Q_OBJECT
public:
    // A tapped slot's choice is written to `result` before the dialog closes with true.
    AppointmentDialog(AgendaBackend backend, AppointmentDialogInputs inputs,
                      std::shared_ptr<std::optional<AppointmentChoice>> result,
                      QWidget *parent = nullptr);

    // The choice of the tapped slot.
    AppointmentChoice choiceFor(const Core::Json &slot) const;
    QDate day() const { return m_day; }

    // Reloads the free slots of the chosen service and day; an older answer never shows.
    QCoro::Task<> loadFreeSlots();

private:
    void chooseService(int index);
    void stepDay(int days);
    void showSlots();
    void showCustomer();
    QCoro::Task<> chooseCustomer();

    AgendaBackend m_backend;
    AppointmentDialogInputs m_inputs;
    std::shared_ptr<std::optional<AppointmentChoice>> m_result;
    std::optional<QString> m_serviceId;
    QDate m_day;
    std::optional<Core::Json> m_customer;
    bool m_deposit = false;
    std::optional<Core::Json> m_slots; // none while loading or before a service is chosen
    Core::Ui::ScreenFlow m_slotReads{this};
    Core::Ui::ScreenFlow m_picking{this};

    QComboBox *m_service = nullptr;
    QPushButton *m_customerButton = nullptr;
    QLineEdit *m_notes = nullptr;
    QCheckBox *m_depositSwitch = nullptr;
    QLabel *m_dayLabel = nullptr;
    QWidget *m_slotArea = nullptr;
    QVBoxLayout *m_slotLayout = nullptr;
};

// Opens the dialog and waits: the choice of the tapped slot, or nothing.
QCoro::Task<std::optional<AppointmentChoice>>
showAppointmentDialog(QWidget *context, AgendaBackend backend, AppointmentDialogInputs inputs);

} // namespace Customers::Ui
