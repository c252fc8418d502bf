#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QPainter;

namespace Catalog::Ui {

// The 9:16 card of a status or story, 216 x 384 logical pixels: the business name, the picture (or
// a storefront mark) and the description. One paint routine draws it on screen and into the PNG.
void paintStatusCard(QPainter &painter, const QString &businessName, const QImage &picture,
                     const QString &text);

// The card as a PNG of 1080 x 1920 pixels (5 pixels per logical pixel, whatever the screen's
// scale).
QByteArray renderStatusCard(const QString &businessName, const QImage &picture,
                            const QString &text);

class StatusCard final : public QWidget
{
    Q_OBJECT
public:
    StatusCard(QString businessName, QImage picture, QWidget *parent = nullptr);
    void setText(const QString &text);
    const QString &text() const { return m_text; }
    QByteArray renderPng() const { return renderStatusCard(m_name, m_picture, m_text); }
    QSize sizeHint() const override { return {216, 384}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QImage m_picture;
    QString m_text;
};

} // namespace Catalog::Ui
