#pragma once

#include "core/json/row.h"
#include "customers/agenda/agendarules.h"

#include <QAbstractButton>

namespace Customers::Ui {

// One appointment in its resource's column: the times and the service, then the customer and
// the state, on the colour of the state's family. A tap opens the appointment's actions.
class AppointmentCard final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit AppointmentCard(Core::Json appointment, QWidget *parent = nullptr);

    const Core::Json &appointment() const { return m_row; }
    CardTone tone() const { return m_tone; }
    QString titleText() const { return m_title; }
    QString subtitleText() const { return m_subtitle; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Core::Json m_row;
    CardTone m_tone;
    QString m_title;
    QString m_subtitle;
};

} // namespace Customers::Ui
