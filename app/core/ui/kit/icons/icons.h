#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace Core::Ui {

// The few line icons the shared widgets use, drawn by code so they look the same on every platform.
enum class IconKind { Help, AddPhoto, Close, Photo };

QPixmap iconPixmap(IconKind kind, int size, const QColor &color, qreal devicePixelRatio = 1.0);
QIcon icon(IconKind kind, const QColor &color, int size = 24);

} // namespace Core::Ui
