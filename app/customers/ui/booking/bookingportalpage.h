#pragma once

#include "core/json/row.h"
#include "core/ui/kit/frame/screenflow.h"
#include "core/ui/kit/page/page.h"
#include "customers/booking/portalbackend.h"

#include <QDate>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace Customers::Ui {

class WrappingRow;

// The public booking page of one business, for anyone with its link and no account: choose a
// service, a day and a free time, leave name, phone and e-mail, and book. The page checks none of
// the fields itself; the backend accepts or refuses the booking and a refusal is shown as a notice.
class BookingPortalPage final : public Core::Ui::Page
{
    Q_OBJECT
public:
    BookingPortalPage(PortalBackend portal, QString tenantId, QWidget *parent = nullptr);

    QDate chosenDay() const { return m_day; }
    // How many reads of the free times and bookings have ended, whatever they brought.
    int finishedSlotLoads() const { return m_finishedSlotLoads; }
    int finishedBookings() const { return m_finishedBookings; }

    QCoro::Task<> loadPortalBusiness();
    QCoro::Task<> loadPortalSlots();
    QCoro::Task<> bookPortalSlot();

private:
    void chooseService(const Core::Json &service);
    void stepDay(int days);
    void showAll();
    void buildServices();
    void buildSlots();

    PortalBackend m_portal;
    QString m_tenantId;

    std::optional<Core::Json> m_business;
    std::optional<QString> m_error;
    std::optional<Core::Json> m_service;
    QDate m_day;
    std::optional<Core::Json> m_slots;
    std::optional<Core::Json> m_time;
    std::optional<Core::Json> m_booked;
    QString m_bookedService;
    int m_finishedSlotLoads = 0;
    int m_finishedBookings = 0;

    QLabel *m_failure = nullptr;
    QProgressBar *m_loading = nullptr;
    QWidget *m_confirmation = nullptr;
    QLabel *m_confirmationText = nullptr;
    QWidget *m_steps = nullptr;
    QWidget *m_serviceChips = nullptr;
    WrappingRow *m_serviceRow = nullptr;
    QWidget *m_dayStep = nullptr;
    QToolButton *m_dayBack = nullptr;
    QLabel *m_dayLabel = nullptr;
    QToolButton *m_dayForward = nullptr;
    QVBoxLayout *m_slotArea = nullptr;
    QWidget *m_detailsStep = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_email = nullptr;
    QPushButton *m_bookButton = nullptr;
    QList<QPushButton *> m_serviceChipList;
    QList<QPushButton *> m_slotChipList;

    Core::Ui::ScreenFlow m_loadingBusiness{this};
    Core::Ui::ScreenFlow m_loadingSlots{this};
    Core::Ui::ScreenFlow m_booking{this};
};

} // namespace Customers::Ui
