#pragma once

#include "core/json/row.h"

#include <QFrame>

class QVBoxLayout;

namespace Customers::Ui {

// The column of one resource: its name and the shown day's hours, the manager's "Horario" and
// "Más" controls, and the day's appointments of the resource as cards.
class ResourceColumn final : public QFrame
{
    Q_OBJECT
public:
    ResourceColumn(Core::Json resource, QString hours, bool managerControls,
                   QWidget *parent = nullptr);

    const Core::Json &resource() const { return m_resource; }
    void addAppointment(const Core::Json &appointment);

signals:
    void scheduleRequested();
    void renameRequested();
    void removeRequested();
    void appointmentTapped(Core::Json appointment);

private:
    Core::Json m_resource;
    QVBoxLayout *m_cards = nullptr;
};

} // namespace Customers::Ui
