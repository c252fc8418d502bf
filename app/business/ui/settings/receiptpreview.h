#pragma once

#include "core/json/row.h"

#include <QDateTime>
#include <QImage>
#include <QWidget>

namespace Business::Ui {

// A sample receipt laid out by the register's own receipt builder with the given `ticket`
// settings, scaled to fit the area (300 × 460).
class ReceiptPreview final : public QWidget
{
    Q_OBJECT
public:
    explicit ReceiptPreview(QString businessName, QWidget *parent = nullptr);

    void setTicket(Core::Json ticket);
    const Core::Json &ticket() const { return m_ticket; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_businessName;
    Core::Json m_ticket = Core::Json::object();
    QDateTime m_shownAt;
    QImage m_page;
};

} // namespace Business::Ui
