#pragma once

#include "core/ui/kit/icons/icons.h"

#include <QIconEngine>

namespace Core::Ui {

// Draws one icon of the catalogue when it is painted, in the colour its role has in the scheme in
// use at that moment (or in one fixed colour); the drawn pixmaps are kept by colour and size.
class SchemeIconEngine final : public QIconEngine
{
public:
    SchemeIconEngine(Icon kind, ColorRole role, int size);
    SchemeIconEngine(Icon kind, const QColor &fixed, int size);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

    // The colour the icon is painted in now.
    QColor color() const;

private:
    Icon m_kind;
    ColorRole m_role = nullptr;
    QColor m_fixed;
    int m_size;
};

} // namespace Core::Ui
