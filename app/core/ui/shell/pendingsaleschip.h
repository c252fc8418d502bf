#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace Core {
class LocalStore;
}

namespace Core::Ui {

// How many sales wait in the device's offline queue: the entries of "outbox:pendientes".
int pendingOfflineSaleCount(const Core::LocalStore &store);

// The title bar's chip of sales waiting to be sent: a cloud-off icon and "3 sin sincronizar".
class PendingSalesChip final : public QWidget
{
    Q_OBJECT
public:
    explicit PendingSalesChip(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    QLabel *m_text = nullptr;
};

} // namespace Core::Ui
